/*
 * Fills in the field answers a template needs, sets a QPrinter's paper to the sheet, and prints
 * each template page through PaintLabelPage. CollectFieldTexts comes first, since PrintLabelSheet
 * draws only from the texts it is given.
 */
#include "printmodule/LabelPrinter.h"

#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace ir::print {

FieldTexts CollectFieldTexts(const LabelTemplate& sheet,
                             const std::function<QString(const std::string&)>& ask) {
    FieldTexts texts;
    for (const std::string& name : TemplateFields(sheet))
        texts[name] = ask(name);
    for (const LabelPage& page : sheet.pages)
        for (const Label& label : page.labels)
            for (const std::string& name : LabelPageKeyFields(label))
                if (texts.count(name) == 0) texts[name] = ask(name);
    return texts;
}

void SetUpPrinterForSheet(QPrinter& printer, const LabelTemplate& sheet) {
    const QPageSize paper(QSizeF(sheet.sheetWidth, sheet.sheetHeight), QPageSize::Millimeter, QString(),
                          QPageSize::ExactMatch);
    printer.setPageLayout(
        QPageLayout(paper, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    // Full page puts the painter's origin at the paper's corner, where the sheet's coordinates
    // start.
    printer.setFullPage(true);
}

bool PrintLabelSheet(QPrinter& printer, const LabelTemplate& sheet, const FieldTexts& texts) {
    SetUpPrinterForSheet(printer, sheet);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // Converts dots per inch to dots per mm; e.g. 600 dpi gives about 23.6.
    const double dotsPerMm = printer.resolution() / 25.4;
    for (std::size_t page = 0; page < sheet.pages.size(); ++page) {
        // Each page after the first needs a new printer page; if that fails, the painter is ended
        // and false returned.
        if (page > 0 && !printer.newPage()) {
            painter.end();
            return false;
        }
        PaintLabelPage(painter, sheet, page, texts, dotsPerMm);
    }
    // The result of end() is returned, so a failure while finishing the job also gives false.
    return painter.end();
}

} // namespace ir::print
