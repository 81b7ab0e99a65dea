#include "encoding/ui/mp3valmain.h"

#include "core/ui/helpbutton.h"

#include "core/bulogfile.h"
#include "core/prompter.h"
#include "core/settingsfile.h"
#include "encoding/job.h"
#include "encoding/mp3val.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString LogBaseName = QStringLiteral("Zelvanore_MP3Val Check");
}

TMP3VALMain::TMP3VALMain(const TMp3ValContext &context, const TSettingsRecord::Mp3ValFix &options,
                         QWidget *parent)
    : QDialog(parent), m_context(context),
      m_batch(new TMp3ValBatch(context.mp3ValPath, context.files, this)) {
    setObjectName(QStringLiteral("TMP3VALMain"));
    setWindowTitle(QStringLiteral("MP3 reparieren "));
    setModal(true);

    auto *heading = new QLabel(QStringLiteral("MP3 reparieren (Plugin \"MP3Val\")"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);

    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("FileListBox"));
    m_list->setHeaderLabels({QStringLiteral("Datei"), QStringLiteral("Status")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    m_autoCheck = new QCheckBox(QStringLiteral("Nach dem Start, autom. Dateien prüfen"));
    m_autoCheck->setObjectName(QStringLiteral("cb_AutoPruefen"));
    m_autoDelete = new QCheckBox(QStringLiteral("Dateien mit Status \"OK\" autom. entfernen"));
    m_autoDelete->setObjectName(QStringLiteral("cb_OKAutoDelete"));
    m_deleteBak = new QCheckBox(QStringLiteral("Angelegte Sicherheitskopien wieder löschen"));
    m_deleteBak->setObjectName(QStringLiteral("cb_DeleBAKFiles"));
    m_autoCheck->setChecked(options.autoCheck || options.autoDeleteOK);
    m_autoDelete->setChecked(options.autoDeleteOK);
    m_deleteBak->setChecked(options.deleteBAKFiles);

    m_check = new QPushButton(QStringLiteral("Dateien prüfen"));
    m_check->setObjectName(QStringLiteral("btn_Pruefen"));
    m_repair = new QPushButton(QStringLiteral("Reparieren"));
    m_repair->setObjectName(QStringLiteral("btn_Reparieren"));
    m_removeOk = new QPushButton(QStringLiteral("\"OK\"-Dateien entfernen"));
    m_removeOk->setObjectName(QStringLiteral("btn_OKEntfernen"));
    m_close = new QPushButton(QStringLiteral("Schließen"));
    m_close->setObjectName(QStringLiteral("btn_Close"));

    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("lbl_Anzahl"));
    m_file = new QLabel;
    m_file->setObjectName(QStringLiteral("lbl_Datei"));
    m_file->setTextFormat(Qt::PlainText);
    m_state = new QLabel;
    m_state->setObjectName(QStringLiteral("lbl_Status"));
    m_bar = new QProgressBar;
    m_bar->setTextVisible(false);
    m_percent = new QLabel(QStringLiteral("0%"));
    m_percent->setObjectName(QStringLiteral("lbl_Prozent"));
    m_percent->setMinimumWidth(m_percent->fontMetrics().horizontalAdvance(QStringLiteral("100%")));
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_memo = new QPlainTextEdit;
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto *options_ = new QVBoxLayout;
    options_->addWidget(m_autoCheck);
    options_->addWidget(m_autoDelete);
    options_->addWidget(m_deleteBak);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_check);
    buttons->addWidget(m_repair);
    buttons->addWidget(m_removeOk);
    buttons->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addLayout(options_, 1);
    middle->addLayout(buttons);

    auto *status = new QGridLayout;
    status->addWidget(new QLabel(QStringLiteral("Anzahl:")), 0, 0);
    status->addWidget(m_count, 0, 1, 1, 2);
    status->addWidget(new QLabel(QStringLiteral("Datei:")), 1, 0);
    status->addWidget(m_file, 1, 1, 1, 2);
    status->addWidget(m_state, 2, 0, 1, 3);
    status->addWidget(m_bar, 3, 0, 1, 2);
    status->addWidget(m_percent, 3, 2);
    status->setColumnStretch(1, 1);

    auto *bottom = new QHBoxLayout;
    AddHelpButton(this, bottom, m_context.help);
    bottom->addStretch();
    bottom->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_list, 2);
    layout->addLayout(middle);
    layout->addLayout(status);
    layout->addWidget(m_memo, 3);
    layout->addLayout(bottom);
    resize(760, 640);

    fillList();
    connect(m_autoCheck, &QCheckBox::toggled, this, [this](bool on) {
        // Removing the "OK" files on opening needs the check on opening.
        if (!on && m_autoDelete->isChecked())
            m_autoDelete->setChecked(false);
        updateControls();
    });
    connect(m_autoDelete, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_autoCheck->setChecked(true);
        updateControls();
    });
    connect(m_check, &QPushButton::clicked, this, [this] { startRun(false); });
    connect(m_repair, &QPushButton::clicked, this, [this] { startRun(true); });
    connect(m_removeOk, &QPushButton::clicked, m_batch, &TMp3ValBatch::removeOkFiles);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemClicked, this, &TMP3VALMain::fileClicked);

    connect(m_batch, &TMp3ValBatch::logLine, m_memo, &QPlainTextEdit::appendPlainText);
    connect(m_batch, &TMp3ValBatch::stateText, m_state, &QLabel::setText);
    connect(m_batch, &TMp3ValBatch::fileStarted, this, [this](int index) {
        QTreeWidgetItem *item = m_list->topLevelItem(index);
        item->setText(1, Mp3ValStatusText(TMp3ValStatus::Running));
        m_file->setText(QFileInfo(item->text(0)).fileName());
    });
    connect(m_batch, &TMp3ValBatch::fileFinished, this, [this](int index) {
        m_list->topLevelItem(index)->setText(1, Mp3ValStatusText(m_batch->entries()[index].status));
        showCount();
    });
    connect(m_batch, &TMp3ValBatch::entriesRemoved, this, [this] {
        fillList();
        showCount();
        updateControls();
    });
    connect(m_batch, &TMp3ValBatch::runFinished, this, &TMP3VALMain::runFinished);
    updateControls();
}

TMP3VALMain::~TMP3VALMain() {
    if (m_batch->running())
        QApplication::restoreOverrideCursor();
}

TSettingsRecord::Mp3ValFix TMP3VALMain::options() const {
    return {m_autoCheck->isChecked(), m_autoDelete->isChecked(), m_deleteBak->isChecked()};
}

QStringList TMP3VALMain::repairedFiles() const {
    return m_batch->repairedFiles();
}

QString TMP3VALMain::missingToolText() {
    return QStringLiteral("Das Programm \"mp3val\" wurde nicht gefunden.\rBitte das Paket "
                          "\"mp3val\" installieren oder das Programm in den Plugin-Ordner "
                          "kopieren.");
}

QStringList TMP3VALMain::act_MP3ValExecute(const TMp3ValContext &context, QWidget *parent) {
    if (context.files.isEmpty()) {
        context.prompter.showError(QStringLiteral("Keine MP3-Dateien in der Liste markiert!"));
        return {};
    }
    if (context.mp3ValPath.isEmpty()) {
        context.prompter.showError(missingToolText());
        return {};
    }
    const TSettingsRecord::Mp3ValFix options =
        context.settings ? context.settings->readMp3ValFix() : TSettingsRecord::Mp3ValFix{};
    TMP3VALMain window(context, options, parent);
    window.exec();
    if (context.settings)
        context.settings->writeMp3ValFix(window.options());
    return window.repairedFiles();
}

void TMP3VALMain::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_memo->clear();
    showCount();
    // Once the window is on screen, so that the run can be watched from its first file.
    if (m_autoCheck->isChecked())
        QTimer::singleShot(0, this, [this] { startRun(false); });
}

void TMP3VALMain::done(int result) {
    // A running mp3val is ended (and reaped) before the window goes.
    if (m_batch->running()) {
        m_batch->cancel();
        QApplication::restoreOverrideCursor();
        m_state->clear();
    }
    saveLog();
    QDialog::done(result);
}

void TMP3VALMain::startRun(bool repair) {
    if (m_batch->running() || m_batch->entries().isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    fillList();
    m_bar->setRange(0, int(m_batch->entries().size()));
    m_bar->setValue(0);
    m_percent->setText(QStringLiteral("0%"));
    m_batch->start(repair ? TMp3ValMode::Repair : TMp3ValMode::Check, m_deleteBak->isChecked(),
                   m_autoDelete->isChecked());
    showCount();
    updateControls();
}

void TMP3VALMain::runFinished() {
    QApplication::restoreOverrideCursor();
    m_file->clear();
    updateControls();
}

void TMP3VALMain::fillList() {
    m_list->clear();
    for (const TMp3ValEntry &entry : m_batch->entries())
        m_list->addTopLevelItem(new QTreeWidgetItem({entry.path, Mp3ValStatusText(entry.status)}));
}

void TMP3VALMain::updateControls() {
    const bool idle = !m_batch->running();
    const bool files = !m_batch->entries().isEmpty();
    m_check->setEnabled(idle && files && !m_autoCheck->isChecked());
    m_repair->setEnabled(idle && files);
    m_removeOk->setEnabled(idle && files && !m_autoDelete->isChecked());
}

void TMP3VALMain::showCount() {
    // Files taken off the list after a check no longer count.
    const int total = int(m_batch->entries().size());
    const int done = qMin(m_batch->done(), total);
    m_count->setText(QStringLiteral("%1/%2").arg(done).arg(total));
    if (m_batch->running()) {
        m_bar->setValue(done);
        m_percent->setText(QString::number(total > 0 ? done * 100 / total : 0) + QLatin1Char('%'));
    }
}

void TMP3VALMain::fileClicked() {
    const QTreeWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    // mp3val names the file without its folder there; the next line, with the whole path,
    // tells two files of the same name apart. The latest run's line is taken.
    const QString path = item->text(0);
    const QString quotedPath = QLatin1Char('"') + path + QLatin1Char('"');
    QTextBlock found;
    for (QTextBlock block = m_memo->document()->lastBlock(); block.isValid();
         block = block.previous()) {
        if (!IsMp3ValAnalyzingLine(block.text(), QFileInfo(path).fileName()))
            continue;
        if (!found.isValid())
            found = block;
        if (block.next().text().contains(quotedPath)) {
            found = block;
            break;
        }
    }
    if (!found.isValid())
        return;
    QTextCursor cursor(found);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    m_memo->setTextCursor(cursor);
    m_memo->ensureCursorVisible();
}

void TMP3VALMain::saveLog() {
    if (!m_context.protokoll || m_memo->document()->isEmpty() || !m_savedLog.isEmpty())
        return;
    const QString name =
        LogFileNameFor(m_context.logFolder, LogBaseName, QDateTime::currentDateTime());
    if (SaveJobLog(name, m_memo->toPlainText().split(QLatin1Char('\n'))))
        m_savedLog = name;
}
