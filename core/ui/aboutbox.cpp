#include "core/ui/aboutbox.h"

#include "core/aboutinfo.h"
#include "core/prompter.h"

#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString functions = QStringLiteral(
    "Encodieren, Rippen, Normalisieren, Konvertieren, Abspielen, ID3-Tags bearbeiten, "
    "Umbenennen, Cover suchen, Dubletten suchen, MP3 reparieren, Playlisten verwalten, "
    "Aufnehmen ...        ");

QString link(const QString &href, const QString &text) {
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), text.toHtmlEscaped());
}

// The licence file is wrapped for a wide editor; the narrow box flows each paragraph anew.
QString flowedParagraphs(const QString &text) {
    QStringList paragraphs = QString(text)
                                 .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                 .split(QStringLiteral("\n\n"));
    for (QString &paragraph : paragraphs)
        paragraph = paragraph.trimmed().replace(QLatin1Char('\n'), QLatin1Char(' '));
    return paragraphs.join(QStringLiteral("\n\n"));
}
} // namespace

TAboutBox::TAboutBox(Context context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_context(std::move(context)) {
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("Info"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    build();
}

void TAboutBox::build() {
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto *layout = new QVBoxLayout(frame);

    auto *picture = new QLabel(frame);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setPixmap(QIcon(QStringLiteral(":/zelvanore/zelvanore.svg")).pixmap(64, 64));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    closeOnRelease(picture);

    auto *product = new QLabel(QStringLiteral("Zelvanore"), frame);
    product->setObjectName(QStringLiteral("ProductName"));
    QFont big = product->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    product->setFont(big);
    product->setAlignment(Qt::AlignCenter);
    layout->addWidget(product);
    closeOnRelease(product);

    auto *version =
        new QLabel(QStringLiteral("Version ") + AboutVersionLabel(m_context.version), frame);
    version->setObjectName(QStringLiteral("Version"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);
    closeOnRelease(version);

    auto *comments = new QLabel(QStringLiteral("Oberfläche für den MP3-Encoder LAME"), frame);
    comments->setObjectName(QStringLiteral("Comments"));
    comments->setAlignment(Qt::AlignCenter);
    layout->addWidget(comments);
    closeOnRelease(comments);

    // The program's functions run through one line while the window is shown.
    m_ticker = new QLabel(frame);
    m_ticker->setObjectName(QStringLiteral("FunctionTicker"));
    m_ticker->setFrameShape(QFrame::StyledPanel);
    m_tickerText = functions;
    m_ticker->setText(m_tickerText);
    m_ticker->setMinimumWidth(360);
    m_ticker->setMaximumWidth(420);
    layout->addWidget(m_ticker);
    m_tickerTimer = new QTimer(this);
    m_tickerTimer->setInterval(120);
    connect(m_tickerTimer, &QTimer::timeout, this, [this] {
        m_tickerOffset = (m_tickerOffset + 1) % m_tickerText.size();
        m_ticker->setText(m_tickerText.mid(m_tickerOffset) + m_tickerText.left(m_tickerOffset));
    });

    auto *links = new QLabel(frame);
    links->setObjectName(QStringLiteral("Links"));
    links->setText(QStringLiteral("Homepage: ") + link(m_context.homepage, m_context.homepage) +
                   QStringLiteral("<br>E-Mail: ") +
                   link(QStringLiteral("mailto:") + m_context.mail, m_context.mail));
    links->setAlignment(Qt::AlignCenter);
    links->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(links, &QLabel::linkActivated, this, [this](const QString &href) {
        if (m_context.openUrl)
            m_context.openUrl(QUrl(href));
    });
    layout->addWidget(links);

    auto *systemInfo =
        new QLabel(link(QStringLiteral("sysinfo"), QStringLiteral("Systeminformationen")), frame);
    systemInfo->setObjectName(QStringLiteral("SystemInfo"));
    systemInfo->setToolTip(QStringLiteral("Systeminformationstool aufrufen"));
    systemInfo->setAlignment(Qt::AlignCenter);
    systemInfo->setVisible(!m_context.systemInfoProgram.isEmpty());
    connect(systemInfo, &QLabel::linkActivated, this, [this] {
        if (m_context.startProgram)
            m_context.startProgram(m_context.systemInfoProgram);
    });
    layout->addWidget(systemInfo);

    auto *libraries = new QLabel(m_context.libraries.join(QLatin1Char('\n')), frame);
    libraries->setObjectName(QStringLiteral("Libraries"));
    layout->addWidget(libraries);
    closeOnRelease(libraries);

    auto *license = new QPlainTextEdit(frame);
    license->setObjectName(QStringLiteral("LicenseText"));
    license->setReadOnly(true);
    license->setMinimumHeight(140);
    const TLicenseText text = ReadLicenseText(m_context.programFolder + LicenseFileName());
    license->setPlainText(flowedParagraphs(text.text));
    layout->addWidget(license);
    closeOnRelease(license->viewport());
    if (!text.found)
        m_context.prompter.showError(QStringLiteral("Zelvanore Lizenz-Text nicht gefunden!"));
}

void TAboutBox::closeOnRelease(QWidget *widget) {
    widget->installEventFilter(this);
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType()) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

namespace {
bool closesTheBox(const QKeyEvent *event) {
    return event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
           event->key() == Qt::Key_Enter;
}
} // namespace

// The box closes when the key comes up, so the key's release never reaches the window below.
void TAboutBox::keyPressEvent(QKeyEvent *event) {
    if (closesTheBox(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutBox::keyReleaseEvent(QKeyEvent *event) {
    if (closesTheBox(event) && !event->isAutoRepeat()) {
        accept();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void TAboutBox::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (QWidget *owner = parentWidget()) {
        const QRect area = owner->frameGeometry();
        move(area.center() - rect().center());
    }
    m_tickerTimer->start();
}

void TAboutBox::execute(Context context, QWidget *parent) {
    TAboutBox box(std::move(context), parent);
    box.exec();
}
