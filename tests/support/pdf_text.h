#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

// The text of a PDF file as poppler's pdftotext reads it, page after page.
inline QString pdfText(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Renders the first page to a PNG next to the PDF, to look at by eye.
inline void pdfFirstPageToPng(const QString &file)
{
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                   QStringLiteral("1"), file, file.chopped(4)});
}

// Tests run as a workstation without any printer: no print server answers.
inline void withoutPrintServer()
{
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
}

} // namespace testsupport
