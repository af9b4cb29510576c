#pragma once

#include "station/links/vinculo_esteira.h"

#include <QList>

struct TParametrizacaoPeriferico;
class QSerialPort;
class QTcpSocket;
namespace platform {
class PacketSplitter;
}

// A line without a conveyor supplier: the station reads the pre-label with
// its own serial barcode reader and weighs the box on its serial or network
// scale. Every port, socket and packet splitter belongs to this run.
class TVinculoLeitorSerial : public TVinculoEsteira {
    Q_OBJECT
public:
    explicit TVinculoLeitorSerial(TExecucaoVinculo &execucao);

    // Throws AbortoSilencioso when the station has no scale or no serial port.
    void Conectar() override;
    // The reader's text, with the box's weight appended once it is weighed.
    QString LerRetornoEsteira() override;
    void Desconectar() override;

private:
    void CriaListaBalanca();
    void SetarConfiguracaoLeitor();
    void SetarConfiguracaoBalanca();
    void LimparBuffersSerial();

    // The run's peripheral parameters, taken while the link opens.
    TParametrizacaoPeriferico *m_parametros = nullptr;
    QSerialPort *ComPortLeitor = nullptr;
    platform::PacketSplitter *DataPacketLeitor = nullptr;
    QSerialPort *ComPortBalanca = nullptr;
    platform::PacketSplitter *DataPacketBalanca = nullptr;
    QTcpSocket *ssClientBalanca = nullptr;
    // One serial port or socket per scale port of the station.
    QList<QObject *> FListaDeBalanca;
};

// Serial packets arrive with blanks and control characters around them.
QString AparaTextoSerial(const QString &texto);
