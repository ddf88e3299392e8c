// The module's two entry points. Nothing thrown inside may cross the C border, and the program's
// callback is trusted for nothing beyond the buffer it is given.

#include "printmodule/LabelPrinter.h"
#include "printmodule/TemplateReader.h"
#include "printmodule/api/PrintModuleApi.h"
#include "printmodule/forms/TemplateEditorDialog.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <exception>
#include <type_traits>

namespace {

constexpr int kFieldCapacity = 256; // a value holds at most 255 bytes and its zero

// Copies at most capacity-1 bytes and always ends with a zero. With capacity 8, "no template
// named" becomes "no temp".
void putError(char* errorText, int capacity, const std::string& text) {
    if (errorText == nullptr || capacity <= 0) return;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(errorText, text.data(), n);
    errorText[n] = '\0';
}

QString askField(IrPrintFieldCallback fields, void* context, const std::string& name) {
    // Without a callback every field prints as empty text.
    if (fields == nullptr) return {};
    char buffer[kFieldCapacity] = {};
    // The callback's return value is not used. Instead the buffer starts zeroed and its last byte
    // is forced to zero, so a callback that fills all 256 bytes without a terminator still yields
    // at most 255 bytes.
    fields(context, name.c_str(), buffer, kFieldCapacity);
    buffer[kFieldCapacity - 1] = '\0';
    return QString::fromUtf8(buffer, static_cast<qsizetype>(std::strlen(buffer)));
}

int printLabels(const char* templateFile, void* parentWindow, IrPrintFieldCallback fields, void* fieldContext,
                const char* pdfFile, char* errorText, int errorCapacity) {
    using namespace ir::print;
    if (templateFile == nullptr || *templateFile == '\0') {
        putError(errorText, errorCapacity, "no template named");
        return IrPrintBadArguments;
    }
    // A file that cannot be read or checked comes back with a reason in read.error, which is
    // passed to the caller.
    const TemplateReadResult read = ReadTemplateFile(QString::fromUtf8(templateFile));
    if (!read.sheet) {
        putError(errorText, errorCapacity, read.error);
        return IrPrintBadTemplate;
    }
    const FieldTexts texts = CollectFieldTexts(
        *read.sheet, [&](const std::string& name) { return askField(fields, fieldContext, name); });
    QPrinter printer(QPrinter::HighResolution);
    // A non-empty PDF name skips both the page set-up for the sheet and the printer dialog.
    if (pdfFile != nullptr && *pdfFile != '\0') {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromUtf8(pdfFile));
    } else {
        SetUpPrinterForSheet(printer, *read.sheet);
        QPrintDialog dialog(&printer, static_cast<QWidget*>(parentWindow));
        // Cancelling returns without writing any error text.
        if (dialog.exec() != QDialog::Accepted) return IrPrintCancelled;
    }
    if (!PrintLabelSheet(printer, *read.sheet, texts)) {
        putError(errorText, errorCapacity, "the printer or file could not be written");
        return IrPrintOutputFailed;
    }
    return IrPrintDone;
}

} // namespace

extern "C" Q_DECL_EXPORT int irPrintLabels(const char* templateFile, void* parentWindow,
                                           IrPrintFieldCallback fields, void* fieldContext,
                                           const char* pdfFile, char* errorText, int errorCapacity) {
    // Any std::exception is turned into IrPrintOutputFailed carrying its message, so nothing is
    // thrown across the C border.
    try {
        return printLabels(templateFile, parentWindow, fields, fieldContext, pdfFile, errorText,
                           errorCapacity);
    } catch (const std::exception& e) {
        putError(errorText, errorCapacity, e.what());
        return IrPrintOutputFailed;
    }
}

extern "C" Q_DECL_EXPORT int irEditTemplate(const char* templateFile, void* parentWindow,
                                            IrPrintFormCallback translate, void* translateContext) {
    // A missing template name is refused before any widget is built.
    if (templateFile == nullptr || *templateFile == '\0') return IrPrintBadArguments;
    try {
        ir::print::TemplateEditorDialog dialog(QString::fromUtf8(templateFile),
                                               static_cast<QWidget*>(parentWindow));
        // The callback gets the dialog before exec shows it, so it can change the dialog's texts
        // first.
        if (translate != nullptr) translate(translateContext, &dialog);
        return dialog.exec() == QDialog::Accepted ? IrPrintDone : IrPrintCancelled;
    } catch (const std::exception&) {
        return IrPrintOutputFailed;
    }
}

// The declared pointer types and the definitions above must agree.
static_assert(std::is_same_v<decltype(&irPrintLabels), IrPrintLabelsFn>);
// If a signature changes on only one side, these checks fail at compile time instead of at the
// program's lookup.
static_assert(std::is_same_v<decltype(&irEditTemplate), IrEditTemplateFn>);
