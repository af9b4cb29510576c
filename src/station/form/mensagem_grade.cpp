#include "station/form/mensagem_grade.h"

#include "host/texto_controle.h"
#include "station/box/mensagens_erro.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The coded messages the station writes, in the form "CODE: text".
const QStringList &vocabulario()
{
    using namespace mensagens_erro;
    static const QStringList mensagens = {
        ERROR_0001, ERROR_0002, ERROR_0004, ERROR_0005, ERROR_0006, ERROR_0008, ERROR_0009, ERROR_0010, ERROR_0011,
        ERROR_0012, ERROR_0014, ERROR_0015, ERROR_0016, ERROR_0017, ERROR_0018, ERROR_0019, ERROR_0020, ERROR_0021,
        ERROR_0022, ERROR_0023, ERROR_0024, ERROR_0025, ERROR_0026, ERROR_0027, ERROR_0028, ERROR_9992, ERROR_9993,
        ERROR_9994, ERROR_9995, ERROR_9996, ERROR_9997, ERROR_9998,
    };
    return mensagens;
}

// "ERROR_0018: " and the text after it.
constexpr int tamanhoCodigo = 12;

QString emUmaLinha(QString texto)
{
    static const QRegularExpression quebras(QStringLiteral("[\r\n]+"));
    return texto.replace(quebras, QStringLiteral(" "));
}

} // namespace

QString TextoDaMensagemNaGrade(const QString &gravada)
{
    const QString texto = gravada.trimmed();
    if (texto == mensagens_erro::GeradoLoteEntrada)
        return TextoControle(texto);
    if (texto.startsWith(mensagens_erro::ERROR_9999))
        return mensagens_erro::ERROR_9999.left(tamanhoCodigo) + TextoControle(mensagens_erro::ERROR_9999.mid(tamanhoCodigo));
    for (const QString &mensagem : vocabulario()) {
        if (texto.startsWith(mensagem)) {
            // What follows the fixed text (a reader's text) is data.
            return mensagem.left(tamanhoCodigo) + TextoControle(mensagem.mid(tamanhoCodigo)) +
                   emUmaLinha(texto.mid(mensagem.size()));
        }
    }
    return emUmaLinha(texto);
}
