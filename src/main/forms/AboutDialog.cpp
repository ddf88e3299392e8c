/*
 * Builds the about box. Labels are created by name and translated, then filled from config.ini,
 * the app info, the factory database's code count and the program's file version. The maker, web
 * and e-mail lines hide when config.ini leaves them empty. The web and e-mail labels act as links
 * through an event filter that opens addresses via prompts_, which defaults to the dialog's own
 * BoxPrompts. When the picture cannot be read its label is hidden, and layOut gives the dialog a
 * minimum width instead.
 */
#include "main/forms/AboutDialog.h"

#include "base/IniFile.h"
#include "core/AppInfo.h"
#include "core/FileVersion.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/QtText.h"
#include "main/models/AboutText.h"
#include "web/UpdatePaths.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

namespace ir::main::forms {

using core::forms::toQString;

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text = {}) {
    // The label is parented to the dialog, which deletes it.
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // The lines come from config.ini and the data files: shown as they are.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

AboutDialog::AboutDialog(const core::CoreState& core, const core::FactoryDb& factory, QWidget* parent)
    : QDialog(parent), ownPrompts_(core, this) {
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("About"));
    pictureLabel_ = makeLabel(this, "Image1");
    versionCaption_ = makeLabel(this, "Label1", QStringLiteral("Version:"));
    dataCaption_ = makeLabel(this, "Label2", QStringLiteral("Data:"));
    makerCaption_ = makeLabel(this, "Label3");
    versionValue_ = makeLabel(this, "labVersions");
    dataValue_ = makeLabel(this, "labUpdate");
    webLink_ = makeLabel(this, "labNetAddress");
    emailLink_ = makeLabel(this, "labemail");
    for (QLabel* link : {webLink_, emailLink_})
        link->setCursor(Qt::PointingHandCursor);

    // Runs before the value lines are filled, so whatever it sets on those labels is overwritten
    // below.
    core::forms::translateForm(this, core);

    const base::IniFile config(core.appFile("config.ini"));
    // A missing updateinfo entry falls back to a built-in default string.
    dataValue_->setText(toQString(aboutDataText(config.readString("updateinfo", "keysData.rif", "2020-09-19"),
                                                core::GetLangMessage(core, core::msg::kAboutCodeSetsLabel),
                                                factory.CodeCount())));
    std::string appDate = core::ReadAppInfo(core, "AppDate");
    // An empty AppDate from the app info falls back to a built-in default.
    if (appDate.empty()) appDate = "19/09/2020";
    versionValue_->setText(
        toQString(aboutVersionText(core::GetFileVersionStr(web::RunningProgramPath()),
                                   core::GetLangMessage(core, core::msg::kAboutDataLabel), appDate)));

    const struct {
        QLabel* label;
        const char* key;
    } lines[] = {{makerCaption_, "Maker"}, {webLink_, "Web"}, {emailLink_, "Email"}};
    // Each line reads its key under [About], trimmed; an empty result hides the label so it takes
    // no space in the grid.
    for (const auto& line : lines) {
        line.label->setText(toQString(config.readString("About", line.key)).trimmed());
        line.label->setVisible(!line.label->text().isEmpty());
    }
    // Only these two labels are filtered, which is what lets eventFilter treat watched as a
    // QLabel.
    webLink_->installEventFilter(this);
    emailLink_->installEventFilter(this);

    QImageReader reader(QString::fromStdString(core.appFile("Help\\images\\about.jpg").string()), "jpeg");
    const QImage picture = reader.read();
    // A missing or unreadable file gives a null image, so the picture label is hidden and
    // pictureShown_ stays false.
    if (!picture.isNull()) {
        pictureLabel_->setPixmap(QPixmap::fromImage(picture));
        pictureLabel_->setFixedSize(picture.size());
        pictureShown_ = true;
    } else {
        pictureLabel_->hide();
    }
    layOut();
}

void AboutDialog::layOut() {
    // The lines sit under the picture, never over it, and the box has a button to close it.
    auto* lines = new QGridLayout;
    lines->setContentsMargins(16, 8, 16, 0);
    lines->setHorizontalSpacing(4);
    lines->addWidget(versionCaption_, 0, 0);
    lines->addWidget(versionValue_, 0, 1);
    lines->addWidget(dataCaption_, 1, 0);
    lines->addWidget(dataValue_, 1, 1);
    lines->addWidget(makerCaption_, 2, 0, 1, 2);
    lines->addWidget(webLink_, 3, 0, 1, 2);
    lines->addWidget(emailLink_, 4, 0, 1, 2);
    lines->setColumnStretch(1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("btnClose"));
    // Pressing OK closes the dialog as accepted.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 12);
    box->addWidget(pictureLabel_, 0, Qt::AlignHCenter);
    box->addLayout(lines);
    box->addSpacing(8);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 0, 16, 0);
    row->addWidget(buttons);
    box->addLayout(row);
    // With no picture there is nothing wide above the lines, so a minimum width of 420 holds the
    // box open.
    if (!pictureShown_) setMinimumWidth(420);
    // SetFixedSize ties the dialog's size to the layout's size hint, so it cannot be resized;
    // activate applies that at once.
    box->setSizeConstraint(QLayout::SetFixedSize);
    box->activate();
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    // A mouse release on either link is consumed even when no address comes out. The e-mail flag
    // tells aboutLinkUrl which kind of link it is. Other events go on to QDialog.
    if (event->type() == QEvent::MouseButtonRelease) {
        const QString text = static_cast<QLabel*>(watched)->text();
        const std::string url = aboutLinkUrl(text.toStdString(), watched == emailLink_);
        // An empty URL opens nothing.
        if (!url.empty()) prompts_->openAddress(url);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace ir::main::forms
