#pragma once

#include "station/links/vinculo_esteira.h"

class QTcpSocket;

// Aplipack: the station connects to the conveyor's server, which sends one
// text per box and takes no answer.
class TVinculoAplipack : public TVinculoEsteira {
    Q_OBJECT
public:
    TVinculoAplipack(TExecucaoVinculo &execucao, QString host, quint16 porta);

    void Conectar() override;
    // The box of the message, with its pre-label's id; the box takes the
    // pre-label's number once the run has found it.
    TLeituraEsteira LerRetornoEsteira(const TTextosAnteriores &anteriores) override;
    void Desconectar() override;
    QString situacaoAguardando() const override;
    QString situacaoProcessando() const override;

    // The text padded with zeros on the left to the width.
    static QString CompletarZeros(const QString &texto, int tamanho);

private:
    QString m_host;
    quint16 m_porta;
    QTcpSocket *ssClientAutomatizacao = nullptr;
};
