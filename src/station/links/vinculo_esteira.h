#pragma once

#include "station/links/desfecho_caixa.h"
#include "station/links/leitura_esteira.h"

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
    // Waits for what the conveyor sends next and hands it up: a box text,
    // the box as the link read it, or the failure that came instead;
    // nothing on a stop request.
    // The run gives what it remembers of the texts before, so a conveyor
    // that sends a box again is not taken for a new one (reading thread).
    virtual TLeituraEsteira LerRetornoEsteira(const TTextosAnteriores &anteriores) = 0;
    // Releases the link: DesconectarThread (user-interface thread).
    virtual void Desconectar() = 0;
    // Tells the conveyor what became of the box last read, where its
    // protocol expects an answer (reading thread).
    virtual void Responder(const TDesfechoCaixa &desfecho);
    // The run took the box last read (reading thread).
    virtual void CaixaTomada();
    // The station is ready for the next box (reading thread).
    virtual void Pronto();
    // The status line while the run waits for a box, and while it handles one.
    virtual QString situacaoAguardando() const;
    virtual QString situacaoProcessando() const;
    // The conveyor counts the pieces of every box: a box without them is refused.
    virtual bool informaPecas() const { return false; }
    // The conveyor sends a box again when it lost the answer or its
    // connection: the run answers it from what became of it.
    virtual bool reenviaCaixas() const { return false; }

protected:
    TExecucaoVinculo &m_execucao;
};
