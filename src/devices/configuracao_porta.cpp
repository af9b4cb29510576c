#include "devices/configuracao_porta.h"

#include "devices/nome_porta_serial.h"
#include "devices/pasta_dispositivos.h"

#include <QSerialPort>
#include <QSettings>

// Layout of the settings file: one group per port, named after the port
// object (the reader's and the scale's keep their own), with the port's
// device path and line settings written as words so the file can be read and
// edited. A port without a name uses the group "PortaSerial".
namespace {

QString Grupo(const QSerialPort &porta)
{
    return porta.objectName().isEmpty() ? QStringLiteral("PortaSerial") : porta.objectName();
}

struct Palavra {
    int valor;
    const char *texto;
};

const Palavra BitsParada[] = {
    {QSerialPort::OneStop, "1"}, {QSerialPort::OneAndHalfStop, "1.5"}, {QSerialPort::TwoStop, "2"}};
const Palavra Paridades[] = {{QSerialPort::NoParity, "Nenhuma"},
                             {QSerialPort::EvenParity, "Par"},
                             {QSerialPort::OddParity, "Impar"},
                             {QSerialPort::MarkParity, "Marca"},
                             {QSerialPort::SpaceParity, "Espaco"}};
const Palavra Fluxos[] = {{QSerialPort::NoFlowControl, "Nenhum"},
                          {QSerialPort::HardwareControl, "Hardware"},
                          {QSerialPort::SoftwareControl, "Software"}};

template <std::size_t N> QString ParaTexto(const Palavra (&tabela)[N], int valor)
{
    for (const Palavra &p : tabela) {
        if (p.valor == valor)
            return QLatin1String(p.texto);
    }
    return QString();
}

template <std::size_t N> int DeTexto(const Palavra (&tabela)[N], const QString &texto, int atual)
{
    for (const Palavra &p : tabela) {
        if (texto == QLatin1String(p.texto))
            return p.valor;
    }
    return atual;
}

QString Caminho(const QString &pasta, const QString &arquivo)
{
    return (pasta.trimmed().isEmpty() ? PastaTemporaria() : pasta) + arquivo;
}

} // namespace

void GravarConfiguracaoPorta(QObject *dispositivo, const QString &pasta, const QString &arquivo)
{
    auto *porta = qobject_cast<QSerialPort *>(dispositivo);
    if (!porta)
        return;
    QSettings ini(Caminho(pasta, arquivo), QSettings::IniFormat);
    ini.beginGroup(Grupo(*porta));
    ini.setValue(QStringLiteral("Porta"), LocalizacaoPortaSerial(*porta));
    ini.setValue(QStringLiteral("BitsSegundo"), porta->baudRate());
    ini.setValue(QStringLiteral("BitsDados"), int(porta->dataBits()));
    ini.setValue(QStringLiteral("BitsParada"), ParaTexto(BitsParada, porta->stopBits()));
    ini.setValue(QStringLiteral("Paridade"), ParaTexto(Paridades, porta->parity()));
    ini.setValue(QStringLiteral("ControleFluxo"), ParaTexto(Fluxos, porta->flowControl()));
    ini.endGroup();
    ini.sync();
}

void CarregarConfiguracaoPorta(QSerialPort &porta, const QString &pasta, const QString &arquivo)
{
    QSettings ini(Caminho(pasta, arquivo), QSettings::IniFormat);
    ini.beginGroup(Grupo(porta));
    if (ini.contains(QStringLiteral("Porta")))
        porta.setPortName(ini.value(QStringLiteral("Porta")).toString());
    bool ok = false;
    const int bitsSegundo = ini.value(QStringLiteral("BitsSegundo")).toInt(&ok);
    if (ok && bitsSegundo > 0)
        porta.setBaudRate(bitsSegundo);
    const int bitsDados = ini.value(QStringLiteral("BitsDados")).toInt(&ok);
    if (ok && bitsDados >= 5 && bitsDados <= 8)
        porta.setDataBits(QSerialPort::DataBits(bitsDados));
    porta.setStopBits(QSerialPort::StopBits(
        DeTexto(BitsParada, ini.value(QStringLiteral("BitsParada")).toString(), porta.stopBits())));
    porta.setParity(
        QSerialPort::Parity(DeTexto(Paridades, ini.value(QStringLiteral("Paridade")).toString(), porta.parity())));
    porta.setFlowControl(QSerialPort::FlowControl(
        DeTexto(Fluxos, ini.value(QStringLiteral("ControleFluxo")).toString(), porta.flowControl())));
}
