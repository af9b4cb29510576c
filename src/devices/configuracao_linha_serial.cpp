#include "devices/configuracao_linha_serial.h"

#include <QSerialPort>
#include <algorithm>
#include <initializer_list>

namespace {

constexpr std::initializer_list<qint32> TaxasBalanca = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                                        19200, 38400, 56000, 57600, 115200, 128000, 256000};
constexpr std::initializer_list<qint32> TaxasLeitor = {2400, 4800, 9600, 14400, 19200, 38400};

void Configurar(QSerialPort &porta, std::initializer_list<qint32> taxas, qint32 bitsSegundo, qint32 bitsDados,
                double bitsParada, TParidadePeriferico paridade, TControleFluxo fluxo)
{
    if (std::find(taxas.begin(), taxas.end(), bitsSegundo) != taxas.end())
        porta.setBaudRate(bitsSegundo);
    if (bitsDados >= 5 && bitsDados <= 8)
        porta.setDataBits(QSerialPort::DataBits(bitsDados));

    if (bitsParada == 1)
        porta.setStopBits(QSerialPort::OneStop);
    else if (bitsParada == 1.5)
        porta.setStopBits(QSerialPort::OneAndHalfStop);
    else
        porta.setStopBits(QSerialPort::TwoStop);

    switch (paridade) {
    case ppNenhum: porta.setParity(QSerialPort::NoParity); break;
    case ppPar: porta.setParity(QSerialPort::EvenParity); break;
    case ppImpar: porta.setParity(QSerialPort::OddParity); break;
    case ppMarca: porta.setParity(QSerialPort::MarkParity); break;
    case ppEspaco: porta.setParity(QSerialPort::SpaceParity); break;
    }

    switch (fluxo) {
    case cfNenhum: porta.setFlowControl(QSerialPort::NoFlowControl); break;
    case cfHardware: porta.setFlowControl(QSerialPort::HardwareControl); break;
    case cfSoftware: porta.setFlowControl(QSerialPort::SoftwareControl); break;
    }
}

} // namespace

void ConfigurarLinhaBalanca(QSerialPort &porta, const TParametrizacaoPeriferico &p)
{
    Configurar(porta, TaxasBalanca, p.BitsSegundos, p.BitsDados, p.BitsParada, p.Paridade, p.ControleFluxo);
}

void ConfigurarLinhaLeitor(QSerialPort &porta, const TParametrizacaoPeriferico &p)
{
    Configurar(porta, TaxasLeitor, p.BitsSegundosLeitor, p.BitsDadosLeitor, p.BitsParadaLeitor, p.ParidadeLeitor,
               p.ControleFluxoLeitor);
}
