#pragma once

#include <QObject>
#include <QString>
#include <memory>

class TThreadLeitura;

// The link of one run of the station to whatever hands it the next box: the
// conveyor's controller or the station's own reader and scale. The run
// creates it on the user-interface thread, where its sockets and ports live,
// and it dies with the run, so an ending run can only ever touch its own.
class TVinculoEsteira : public QObject {
    Q_OBJECT
public:
    explicit TVinculoEsteira(TThreadLeitura &thread) : m_thread(thread) {}

    // Opens the link (user-interface thread, while the run is constructed).
    virtual void Conectar() = 0;
    // Waits for the next box text; empty on a stop request or when only an
    // error of the conveyor arrived, which is left in the run's vERRO
    // (reading thread).
    virtual QString LerRetornoEsteira() = 0;
    // Releases the link: DesconectarThread (user-interface thread).
    virtual void Desconectar() = 0;
    // Answers the conveyor where its protocol expects an answer (any thread).
    virtual void Responder(const QString &texto);

protected:
    TThreadLeitura &m_thread;
};

// The link for the run's supplier, created but not yet opened.
std::unique_ptr<TVinculoEsteira> CriarVinculoEsteira(TThreadLeitura &thread, const QString &host, quint16 porta);
