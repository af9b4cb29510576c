// Fuzz target of the scale decoder: arbitrary settings and scale text must
// never crash it, and its socket buffer never exceeds 200 characters (or,
// for a frame longer than that, the frame length while it waits for one).
#include "devices/rotina_balanca.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

qint16 curto(const std::uint8_t *&data, std::size_t &size)
{
    if (size < 2)
        return 0;
    const qint16 valor = qint16(data[0] | (data[1] << 8));
    data += 2;
    size -= 2;
    // Mostly small values, so the interesting branches are reached.
    return (valor & 0x100) ? valor : qint16(valor % 40);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool localeDefinido = [] {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        return true;
    }();
    (void)localeDefinido;

    TBalanca b;
    b.setPosicaoCaracterEstabilizacao(curto(data, size));
    b.setPosicaoInicioPeso(curto(data, size));
    b.setTamanhoPeso(curto(data, size));
    b.setCasasDecimaisPeso(curto(data, size));
    b.setUtilizaEstabilizacaoBalanca(curto(data, size) % 3);
    b.setQuantidadeVerificacoesPeso(curto(data, size));
    b.setProtocoloCapturaPeso(curto(data, size) % 3);
    b.setTamanhoBuffer(curto(data, size));
    b.setFormaEnvioPeso(curto(data, size) % 2);
    b.setPosicaoInicioIndicadorPesagem(curto(data, size));
    b.setCaracterInicioString(curto(data, size) % 4);
    b.setUtilizaProtocoloPrt1(curto(data, size) % 2);
    b.setCaracterPesoEstavel(QStringLiteral("E"));

    const int quadro = b.TamanhoBuffer() != 0 ? b.TamanhoBuffer() : 25;
    const qsizetype limite = std::max(200, quadro - 1);

    // The rest is received text, cut into pieces at each 0xFF byte.
    const QByteArray texto(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QByteArray &pedaco : texto.split('\xff')) {
        const QString recebido = QString::fromLatin1(pedaco);
        b.processarString(recebido);
        const QString lido = b.geraStringLeitura(recebido);
        if (!lido.isEmpty())
            b.processarString(lido);
        if (b.StringSerial().size() > limite)
            std::abort();
    }
    return 0;
}
