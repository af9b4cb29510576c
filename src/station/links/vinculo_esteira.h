#pragma once

#include <QObject>
#include <QString>

class TExecucaoVinculo;

// The link of one run of the station to whatever hands it the next box: the
// conveyor's controller or the station's own reader and scale. The run
// creates it on the user-interface thread, where its sockets and ports live,
// and it dies with the run, so an ending run can only ever touch its own.
class TVinculoEsteira : public QObject {
    Q_OBJECT
public:
    explicit TVinculoEsteira(TExecucaoVinculo &execucao) : m_execucao(execucao) {}

    // Opens the link (user-interface thread, while the run is constructed).
    virtual void Conectar() = 0;
    // Waits for the next box text; empty on a stop request or when only an
    // error of the conveyor arrived, which is reported to the run (definirErro)
    // (reading thread).
    virtual QString LerRetornoEsteira() = 0;
    // Releases the link: DesconectarThread (user-interface thread).
    virtual void Desconectar() = 0;
    // Answers the conveyor where its protocol expects an answer (any thread).
    virtual void Responder(const QString &texto);

protected:
    TExecucaoVinculo &m_execucao;
};
