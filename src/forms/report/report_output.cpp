#include "forms/report/report_output.h"

#include "forms/report/report_renderer.h"
#include "platform/operator_dialogs.h"

#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

bool printToPrinter(const Report &report)
{
    const QPrinterInfo destination = QPrinterInfo::defaultPrinter();
    if (destination.isNull()) {
        platform::messageBox(QMessageBox::Warning, QStringLiteral("Impressão"),
                             QStringLiteral("Não há impressora instalada nesta estação. "
                                            "O relatório \"%1\" não foi impresso.")
                                 .arg(report.title));
        return false;
    }
    QPrinter printer(destination, QPrinter::HighResolution);
    printer.setDocName(report.title);
    if (!render(report, printer)) {
        platform::messageBox(QMessageBox::Warning, QStringLiteral("Impressão"),
                             QStringLiteral("Não foi possível imprimir na impressora \"%1\". "
                                            "O relatório \"%2\" não foi impresso.")
                                 .arg(destination.printerName(), report.title));
        return false;
    }
    return true;
}

bool writePdf(const Report &report, const QString &fileName)
{
    QPdfWriter writer(fileName);
    writer.setTitle(report.title);
    writer.setResolution(300);
    return render(report, writer);
}

} // namespace report
