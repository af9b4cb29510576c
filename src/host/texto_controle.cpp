#include "host/texto_controle.h"

#include "platform/control_text.h"

QString TextoControle(const QString &portugues)
{
    return platform::controlText(portugues);
}

namespace {

QString linhaNoIdioma(const QString &linha, const QStringList &modelos)
{
    const QString texto = linha.trimmed();
    if (texto.isEmpty())
        return linha;
    QString traduzida = platform::controlText(texto);
    for (qsizetype m = 0; traduzida == texto && m < modelos.size(); ++m) {
        const QString &modelo = modelos[m];
        const qsizetype lugar = modelo.indexOf(QLatin1String("%1"));
        const QString antes = modelo.left(lugar);
        const QString depois = modelo.mid(lugar + 2);
        if (lugar < 0 || texto.size() < antes.size() + depois.size() || !texto.startsWith(antes) || !texto.endsWith(depois))
            continue;
        const QString traduzido = platform::controlText(modelo);
        if (traduzido != modelo)
            traduzida = traduzido.arg(texto.mid(antes.size(), texto.size() - antes.size() - depois.size()));
    }
    // The blanks around the line are the message's layout.
    const qsizetype inicio = linha.indexOf(texto);
    return linha.left(inicio) + traduzida + linha.mid(inicio + texto.size());
}

} // namespace

QString TextoMensagem(const QString &portugues, const QStringList &modelos)
{
    QString resultado;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i <= portugues.size(); ++i) {
        if (i < portugues.size() && portugues[i] != QLatin1Char('\r') && portugues[i] != QLatin1Char('\n'))
            continue;
        resultado += linhaNoIdioma(portugues.mid(inicio, i - inicio), modelos);
        if (i < portugues.size())
            resultado += portugues[i];
        inicio = i + 1;
    }
    return resultado;
}
