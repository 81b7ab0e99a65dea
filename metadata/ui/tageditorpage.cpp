#include "metadata/ui/tageditorpage.h"

#include "metadata/tageditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QVBoxLayout>

TTagEditorPage::TTagEditorPage(TSettingsRecord &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings) {
    setObjectName(QStringLiteral("TagEditorPage"));

    m_showEditor = new QCheckBox(QStringLiteral("MP3 ID3-Tag Editor zeigen"), this);
    m_showEditor->setObjectName(QStringLiteral("MP3IDTagInfoFensterCheckBox"));
    m_writeMode = new QComboBox(this);
    m_writeMode->setObjectName(QStringLiteral("Editor_Write_Tag_As"));
    m_writeMode->addItems({QStringLiteral("Editor schreibt ID3-Tag V1"),
                           QStringLiteral("Editor schreibt ID3-Tag V1, wenn vorhanden lösche V2"),
                           QStringLiteral("Editor schreibt ID3-Tag V2"),
                           QStringLiteral("Editor schreibt ID3-Tag V2, wenn vorhanden lösche V1"),
                           QStringLiteral("Editor schreibt ID3-Tag V1 und V2"),
                           QStringLiteral("Automatisch")});
    m_copyAs = new QComboBox(this);
    m_copyAs->setObjectName(QStringLiteral("Editor_CopyButton_CopyAs"));
    m_copyAs->addItems({QStringLiteral("Kopieren in Dateinamen: nur den Titel"),
                        QStringLiteral("Kopieren in Dateinamen: Titel - Interpret"),
                        QStringLiteral("Kopieren in Dateinamen: Titel - Interpret - Album"),
                        QStringLiteral("Kopieren in Dateinamen: Interpret - Titel"),
                        QStringLiteral("Kopieren in Dateinamen: Album - Interpret - Titel")});
    m_separator = new QLineEdit(this);
    m_separator->setObjectName(QStringLiteral("Editor_CopyButton_TrennZeichen"));
    m_separator->setMaxLength(10);
    m_showCover = new QCheckBox(QStringLiteral("Cover anzeigen"), this);
    m_showCover->setObjectName(QStringLiteral("cbx_CoverView"));

    auto *editorGroup = new QGroupBox(QStringLiteral("MP3 ID3-Tag Editor"), this);
    auto *form = new QFormLayout(editorGroup);
    form->addRow(m_showEditor);
    form->addRow(QStringLiteral("Schreibweise:"), m_writeMode);
    form->addRow(QStringLiteral("Kopierschalter:"), m_copyAs);
    form->addRow(QStringLiteral("Trennzeichen:"), m_separator);
    auto *coverGroup = new QGroupBox(QStringLiteral("Cover"), this);
    auto *coverLayout = new QVBoxLayout(coverGroup);
    coverLayout->addWidget(m_showCover);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(editorGroup);
    layout->addWidget(coverGroup);
    layout->addStretch(1);

    connect(m_showEditor, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing)
            return;
        m_settings.editWindow.show = on;
        Q_EMIT editorShownChanged(on);
    });
    connect(m_showCover, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing)
            return;
        m_settings.coverView.show = on;
        Q_EMIT coverShownChanged(on);
    });
    const auto choice = [this](QComboBox *box, int TSettingsRecord::EditWindowExtra::*field) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, field](int index) {
            if (m_refreshing || index < 0)
                return;
            m_settings.editWindowExtra.*field = index;
            Q_EMIT editorSettingsChanged();
        });
    };
    choice(m_writeMode, &TSettingsRecord::EditWindowExtra::editorWriteTagFormat);
    choice(m_copyAs, &TSettingsRecord::EditWindowExtra::editorButtonCopyToFilenameAs);
    connect(m_separator, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_refreshing)
            return;
        // The separator becomes part of file names: what a name cannot hold turns into "-".
        const QString cleaned = EditorCopySeparator(text);
        if (cleaned != text) {
            const int cursor = m_separator->cursorPosition();
            const QScopedValueRollback<bool> refreshing(m_refreshing, true);
            m_separator->setText(cleaned);
            m_separator->setCursorPosition(cursor);
        }
        m_separator->setToolTip(EditorCopySeparatorHint(cleaned));
        m_settings.editWindowExtra.editorCopytoFileNameSeparator = cleaned;
        Q_EMIT editorSettingsChanged();
    });
    refresh();
}

void TTagEditorPage::refresh() {
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    const TSettingsRecord::EditWindowExtra &extra = m_settings.editWindowExtra;
    m_showEditor->setChecked(m_settings.editWindow.show);
    m_writeMode->setCurrentIndex(extra.editorWriteTagFormat);
    m_copyAs->setCurrentIndex(extra.editorButtonCopyToFilenameAs);
    m_separator->setText(extra.editorCopytoFileNameSeparator);
    m_separator->setToolTip(EditorCopySeparatorHint(extra.editorCopytoFileNameSeparator));
    m_showCover->setChecked(m_settings.coverView.show);
}
