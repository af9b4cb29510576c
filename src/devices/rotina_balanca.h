#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Turns the text a scale sends into a weight and a stability flag. It knows
// nothing of ports or sockets: the owner hands it one string at a time and
// reads Peso and PesoEstavel afterwards. No call ever raises; a string that
// cannot be read keeps the previous reading and leaves StringProcessada false.
class TBalanca {
public:
    TBalanca() = default;

    // Decodes one scale string (the variant is read as text).
    void processarString(const QVariant &stringBalanca);
    // Appends received socket text to the buffer and returns the next
    // complete frame (without its start character), or an empty text.
    QString geraStringLeitura(const QString &str);

    qint16 PosicaoCaracterEstabilizacao() const { return FPosicaoCaracterEstabilizacao; }
    void setPosicaoCaracterEstabilizacao(qint16 value) { FPosicaoCaracterEstabilizacao = value; }
    const QString &CaracterPesoEstavel() const { return FCaracterPesoEstavel; }
    void setCaracterPesoEstavel(const QString &value) { FCaracterPesoEstavel = value; }
    qint16 PosicaoInicioPeso() const { return FPosicaoInicioPeso; }
    void setPosicaoInicioPeso(qint16 value) { FPosicaoInicioPeso = value; }
    qint16 TamanhoPeso() const { return FTamanhoPeso; }
    void setTamanhoPeso(qint16 value) { FTamanhoPeso = value; }
    qint16 CasasDecimaisPeso() const { return FCasasDecimaisPeso; }
    void setCasasDecimaisPeso(qint16 value) { FCasasDecimaisPeso = value; }
    qint16 UtilizaEstabilizacaoBalanca() const { return FUtilizaEstabilizacaoBalanca; }
    void setUtilizaEstabilizacaoBalanca(qint16 value) { FUtilizaEstabilizacaoBalanca = value; }
    qint16 QuantidadeVerificacoesPeso() const { return FQuantidadeVerificacoesPeso; }
    void setQuantidadeVerificacoesPeso(qint16 value) { FQuantidadeVerificacoesPeso = value; }
    bool StringProcessada() const { return FStringProcessada; }
    void setStringProcessada(bool value) { FStringProcessada = value; }
    bool UtilizaProtocoloPrt1() const { return FUtilizaProtocoloPrt1; }
    void setUtilizaProtocoloPrt1(bool value) { FUtilizaProtocoloPrt1 = value; }
    qint16 ProtocoloCapturaPeso() const { return FProtocoloCapturaPeso; }
    void setProtocoloCapturaPeso(qint16 value) { FProtocoloCapturaPeso = value; }
    qint32 CaracterInicioString() const { return FCaracterInicioString; }
    void setCaracterInicioString(qint32 value) { FCaracterInicioString = value; }
    const QDateTime &UltimaLeituraBalanca() const { return FUltimaLeituraBalanca; }
    void setUltimaLeituraBalanca(const QDateTime &value) { FUltimaLeituraBalanca = value; }
    qint16 TamanhoBuffer() const { return FTamanhoBuffer; }
    void setTamanhoBuffer(qint16 value) { FTamanhoBuffer = value; }
    qint16 FormaEnvioPeso() const { return FFormaEnvioPeso; }
    void setFormaEnvioPeso(qint16 value) { FFormaEnvioPeso = value; }
    qint16 PosicaoInicioIndicadorPesagem() const { return FPosicaoInicioIndicadorPesagem; }
    void setPosicaoInicioIndicadorPesagem(qint16 value) { FPosicaoInicioIndicadorPesagem = value; }
    qint16 TamanhoIndicadorPesagem() const { return FTamanhoIndicadorPesagem; }
    void setTamanhoIndicadorPesagem(qint16 value) { FTamanhoIndicadorPesagem = value; }

    long double Peso() const { return FPeso; }
    bool PesoEstavel() const { return FPesoEstavel; }
    // Socket text received but not yet returned as a frame.
    const QString &StringSerial() const { return FStringSerial; }
    // Forgets that text, so a new weighing starts from what arrives next.
    void descartarLeitura() { FStringSerial.clear(); }

private:
    void manterLeituraAnterior();
    void lerPesoPosicional(const QString &s);
    bool protocoloValido(const QString &s) const;
    void concluirProtocolo();

    long double FatorDecimal() const;
    long double ExtrairPeso(const QString &s) const;
    QString LerCaracterEstabilidade(const QString &s) const;
    long double ExtrairIndicadorPesagem(const QString &s);
    long double ExtrairPesoProtocolo(const QString &s);

    qint16 FPosicaoCaracterEstabilizacao = 0;
    QString FCaracterPesoEstavel;
    qint16 FPosicaoInicioPeso = 0;
    qint16 FTamanhoPeso = 0;
    qint16 FCasasDecimaisPeso = 0;
    qint16 FUtilizaEstabilizacaoBalanca = 0;
    qint16 FQuantidadeVerificacoesPeso = 0;
    long double FPesoAnterior = 0;
    long double FPesoAnteriorChecagem = 0;
    long double FPeso = 0;
    bool FPesoEstavel = false;
    bool FStringProcessada = false;
    bool FPesoEstavelAnterior = false;
    bool FUtilizaProtocoloPrt1 = false;
    qint16 FProtocoloCapturaPeso = 0;
    QString FStringSerial;
    qint32 FCaracterInicioString = 0;
    QDateTime FUltimaLeituraBalanca;
    qint16 FTamanhoBuffer = 0;
    qint16 FFormaEnvioPeso = 0;
    qint16 FPosicaoInicioIndicadorPesagem = 0;
    qint16 FTamanhoIndicadorPesagem = 0;
    qint32 QuantidadeVezesPesoVerificado = 0;
    qint32 QuantidadeChecagemPeso = 0;
    long double vSeqPesagemAnterior = 0;
};
