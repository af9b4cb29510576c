/*
 * Sends a report to the default printer or into a PDF file, leaving layout and painting to
 * render(). Printing shows its failures in a message box, while writePdf() only returns false and
 * leaves telling the operator to its caller. An exception from reading the rows passes through
 * both.
 */
#include "forms/report/report_output.h"

#include "forms/report/report_renderer.h"
#include "platform/control_text.h"
#include "platform/operator_dialogs.h"

#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

bool printToPrinter(const Report &report)
{
    const QPrinterInfo destination = QPrinterInfo::defaultPrinter();
    const QString title = platform::controlText(report.title);
    const QString caption = platform::controlText(QStringLiteral("Impressão"));
    if (destination.isNull()) {
        platform::messageBox(QMessageBox::Warning, caption,
                             platform::controlText(QStringLiteral("Não há impressora instalada nesta estação. "
                                                                  "O relatório \"%1\" não foi impresso."))
                                 .arg(title));
        return false;
    }
    QPrinter printer(destination, QPrinter::HighResolution);
    printer.setDocName(title);
    if (!render(report, printer)) {
        // Both values go into one arg() call, so a "%2" inside the printer name is not replaced by
        // the title.
        platform::messageBox(QMessageBox::Warning, caption,
                             platform::controlText(QStringLiteral("Não foi possível imprimir na impressora \"%1\". "
                                                                  "O relatório \"%2\" não foi impresso."))
                                 .arg(destination.printerName(), title));
        return false;
    }
    return true;
}

bool writePdf(const Report &report, const QString &fileName)
{
    QPdfWriter writer(fileName);
    writer.setTitle(platform::controlText(report.title));
    // Set before render(), which takes its millimetre scale from the device: 300 / 25.4 is about
    // 11.8 pixels per millimetre.
    writer.setResolution(300);
    return render(report, writer);
}

} // namespace report
