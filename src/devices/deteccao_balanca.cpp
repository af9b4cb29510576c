#include "devices/deteccao_balanca.h"

#include "db/query.h"
#include "devices/aviso_dispositivo.h"
#include "devices/nome_porta_serial.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSignalBlocker>
#include <algorithm>

namespace {

constexpr int PortasProcuradas = 20;
constexpr int TentativasLeitura = 31;
constexpr int IntervaloLeitura = 4;
constexpr qint64 TamanhoLeitura = 1024;

// The machine's serial devices in name order, at most PortasProcuradas.
QStringList PortasDaMaquina()
{
    QList<QSerialPortInfo> portas = QSerialPortInfo::availablePorts();
    std::sort(portas.begin(), portas.end(),
              [](const QSerialPortInfo &a, const QSerialPortInfo &b) { return a.portName() < b.portName(); });
    QStringList caminhos;
    for (const QSerialPortInfo &porta : portas) {
        if (caminhos.size() == PortasProcuradas)
            break;
        caminhos.append(porta.systemLocation());
    }
    return caminhos;
}

} // namespace

void SetarPortaSerialBalanca(const TParametrizacaoPeriferico &parametros, const QString &porta)
{
    if (porta.trimmed().isEmpty())
        return;
    db::Query query(QStringLiteral("data_base"));
    query.addLine(QStringLiteral(" select "));
    query.addLine(QStringLiteral(
        "   pkg_parametro_balanca_item.setar_porta_serial_balanca(:p_id_parametro_balanca_item, :p_porta) "));
    query.addLine(QStringLiteral(" ; "));
    query.paramByName(QStringLiteral("p_id_parametro_balanca_item"))
        .setAsFloat(parametros.id_parametro_balanca_item.toDouble());
    query.paramByName(QStringLiteral("p_porta")).setAsString(porta);
    query.execSql();
}

QString LerPortaSerial(QSerialPort &porta, const QString &nome)
{
    porta.close();
    porta.setPortName(CaminhoPortaSerial(nome));
    if (!porta.open(QIODevice::ReadWrite))
        return QString();
    // The probe reads the port itself: an attached packet splitter must not
    // take the text first.
    const QSignalBlocker bloqueio(porta);
    for (int tentativa = 0; tentativa < TentativasLeitura; ++tentativa) {
        porta.waitForReadyRead(IntervaloLeitura);
        const QByteArray lido = porta.read(TamanhoLeitura);
        if (!lido.isEmpty())
            return QString::fromLatin1(lido);
    }
    return QString();
}

void DetectarPortaBalanca(const TParametrizacaoPeriferico &parametros, QSerialPort &porta)
{
    if (parametros.detectar_porta_serial != 1)
        return;

    QString nome = LocalizacaoPortaSerial(porta);
    QString recebido = LerPortaSerial(porta, nome);
    const QStringList portas = PortasDaMaquina();
    for (qsizetype i = 0; recebido.isEmpty() && i < portas.size(); ++i) {
        nome = portas[i];
        recebido = LerPortaSerial(porta, nome);
    }

    if (recebido.isEmpty()) {
        AvisoDispositivo(QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está ligada e "
                                        "conectada na Estação de Trabalho!!"));
        return;
    }
    if (!nome.isEmpty() && CaminhoPortaSerial(nome) != CaminhoPortaSerial(parametros.PortaComunicacao))
        SetarPortaSerialBalanca(parametros, nome);
}
