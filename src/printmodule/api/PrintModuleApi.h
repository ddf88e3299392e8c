#pragma once
// The print module's C face. The program loads the module for each use, finds these two entry
// points by name, calls one and frees the module again, so only plain C types cross the border.

#ifdef __cplusplus
extern "C" {
#endif

// Answers one field of a template: writes the field's text (UTF-8, zero-terminated, at most
// capacity bytes with the zero) into buffer. Returns the bytes written without the zero.
typedef int (*IrPrintFieldCallback)(void* context, const char* fieldName, char* buffer, int capacity);

// Called with the module's form (a QWidget*) before it is shown, so the program can translate it.
typedef void (*IrPrintFormCallback)(void* context, void* form);

// Results of both entry points.
enum IrPrintResult {
    IrPrintDone = 0,
    IrPrintCancelled = 1,    // the user closed the printer or editor dialog
    IrPrintBadTemplate = 2,  // the template is missing or cannot be read
    IrPrintOutputFailed = 3, // the printer or PDF file could not be written
    IrPrintBadArguments = 4,
};

// Prints the template's label sheet. With pdfFile empty or null the printer dialog asks where to;
// otherwise the sheet goes to that PDF file without a dialog. parentWindow is a QWidget* or null.
// errorText (capacity bytes, may be null) receives the reason of a failure.
typedef int (*IrPrintLabelsFn)(const char* templateFile, void* parentWindow, IrPrintFieldCallback fields,
                               void* fieldContext, const char* pdfFile, char* errorText, int errorCapacity);

// Opens the template editor on the template file (a missing file starts a new template).
typedef int (*IrEditTemplateFn)(const char* templateFile, void* parentWindow, IrPrintFormCallback translate,
                                void* translateContext);

#define IR_PRINT_LABELS_ENTRY "irPrintLabels"
#define IR_EDIT_TEMPLATE_ENTRY "irEditTemplate"

#ifdef __cplusplus
}
#endif
