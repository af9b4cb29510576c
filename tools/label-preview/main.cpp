// Renders the labels of a printer-language file to PNG images, one pixel per
// printer dot, so a label can be looked at without a printer:
//   talvo-label-preview FILE.zpl OUTDIR
// writes OUTDIR/label-001.png and on, names each image and where its size
// came from on standard output, and lists on standard error what a label holds
// that the preview does not draw.
#include "labels/visualizacao/renderizacao_zpl.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    // Fonts need a GUI application; no screen is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList argumentos = app.arguments();
    if (argumentos.size() != 3) {
        std::fprintf(stderr, "usage: talvo-label-preview FILE.zpl OUTDIR\n");
        return 2;
    }
    const QString entrada = argumentos[1];
    const QDir saida(argumentos[2]);

    QFile arquivo(entrada);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "talvo-label-preview: cannot read %s: %s\n", qPrintable(entrada),
                     qPrintable(arquivo.errorString()));
        return 1;
    }
    const QList<TEtiquetaRenderizada> etiquetas = RenderizarEtiquetasZPL(arquivo.readAll());
    if (etiquetas.isEmpty()) {
        std::fprintf(stderr, "talvo-label-preview: no label (^XA ... ^XZ) in %s\n", qPrintable(entrada));
        return 1;
    }
    if (!QDir().mkpath(saida.path())) {
        std::fprintf(stderr, "talvo-label-preview: cannot create %s\n", qPrintable(saida.path()));
        return 1;
    }

    int status = 0;
    for (int i = 0; i < etiquetas.size(); ++i) {
        const TEtiquetaRenderizada &etiqueta = etiquetas[i];
        const QString nome = saida.filePath(QStringLiteral("label-%1.png").arg(i + 1, 3, 10, QLatin1Char('0')));
        if (!etiqueta.imagem.save(nome, "PNG")) {
            std::fprintf(stderr, "talvo-label-preview: cannot write %s\n", qPrintable(nome));
            status = 1;
            continue;
        }
        std::printf("%s (%d x %d dots, %s)\n", qPrintable(nome), etiqueta.imagem.width(), etiqueta.imagem.height(),
                    qPrintable(etiqueta.origemTamanho));
        if (!etiqueta.naoSuportados.isEmpty())
            std::fprintf(stderr, "label %d: not drawn: %s\n", i + 1, qPrintable(etiqueta.naoSuportados.join(u' ')));
        for (const QString &aviso : etiqueta.avisos)
            std::fprintf(stderr, "label %d: %s\n", i + 1, qPrintable(aviso));
    }
    return status;
}
