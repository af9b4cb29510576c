#pragma once

#include "station/links/vinculo_esteira.h"

class QTcpSocket;

// Aplipack: the station connects to the conveyor's server, which sends one
// text per box and takes no answer.
class TVinculoAplipack : public TVinculoEsteira {
    Q_OBJECT
public:
    TVinculoAplipack(TThreadLeitura &thread, QString host, quint16 porta);

    void Conectar() override;
    QString LerRetornoEsteira() override;
    void Desconectar() override;

private:
    QString m_host;
    quint16 m_porta;
    QTcpSocket *ssClientAutomatizacao = nullptr;
};
