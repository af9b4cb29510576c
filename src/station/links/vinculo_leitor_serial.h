#pragma once

#include "devices/parametrizacao_periferico.h"
#include "station/links/vinculo_esteira.h"

#include <QList>
#include <QStringList>

class QSerialPort;
class QTcpSocket;
namespace platform {
class PacketSplitter;
}

// A line without a conveyor supplier: the station reads the pre-label with
// its own serial barcode reader and weighs the box on its serial or network
// scale. Every port, socket and packet splitter belongs to this run.
// The box of the reader's code is handed up with the pre-label number it
// names; the run finds the pre-label and weighs the box.
class TVinculoLeitorSerial : public TVinculoEsteira {
    Q_OBJECT
public:
    // The station's scales as the run read them at its start.
    struct Balancas {
        // The default scale's peripheral parameters, with its item.
        TParametrizacaoPeriferico parametros;
        // The default scale's place among the ports below.
        int indicePadrao = 0;
        // Each scale port of the station, in order: "S" serial, "I" network.
        QStringList comunicacoes;
    };

    TVinculoLeitorSerial(TExecucaoVinculo &execucao, Balancas balancas);

    void Conectar() override;
    TLeituraEsteira LerRetornoEsteira(const TTextosAnteriores &anteriores) override;
    void Desconectar() override;
    // The next box starts from empty ports.
    void Pronto() override;

private:
    void CriaListaBalanca();
    void SetarConfiguracaoLeitor();
    void SetarConfiguracaoBalanca();

    Balancas m_balancas;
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
