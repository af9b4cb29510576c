#include "devices/rotina_balanca.h"

#include <exception>

namespace {

// Frame length when the parameters give none.
constexpr int TamanhoQuadroPadrao = 25;
// A socket that never sends a start character must not grow the buffer.
constexpr int TamanhoMaximoBuffer = 200;

} // namespace

QString TBalanca::geraStringLeitura(const QString &str)
{
    try {
        const int tamanho = FTamanhoBuffer != 0 ? FTamanhoBuffer : TamanhoQuadroPadrao;
        FStringSerial.append(str);
        if (FStringSerial.size() < tamanho)
            return QString();

        QString resultado;
        qsizetype inicio = -1;
        for (qsizetype i = 0; i < FStringSerial.size(); ++i) {
            if (FStringSerial[i].unicode() == FCaracterInicioString) {
                inicio = i;
                break;
            }
        }
        if (inicio >= 0) {
            const QString quadro = FStringSerial.mid(inicio + 1, tamanho);
            if (tamanho >= 0 && quadro.size() == tamanho) {
                resultado = quadro;
                FStringSerial.remove(0, inicio + 1 + tamanho);
            } else {
                // Incomplete frame: keep it from its start character on.
                FStringSerial.remove(0, inicio);
            }
        }
        if (FStringSerial.size() > TamanhoMaximoBuffer)
            FStringSerial = FStringSerial.right(TamanhoMaximoBuffer);
        return resultado;
    } catch (const std::exception &) {
        FStringSerial.clear();
        return QString();
    }
}
