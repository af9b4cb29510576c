#pragma once

#include "station/links/conexao_opc.h"
#include "station/links/vinculo_esteira.h"

#include <QDateTime>
#include <atomic>
#include <memory>
#include <optional>

// Asuan: the PLC's tags through the tag client library. Opening loads the
// library, reads the station's tag names, connects and registers the slots;
// each read polls the identifier tag and, when a box is raised, builds its
// text from the data tags; the handshake answers on the write and
// identifier tags.
class TVinculoAsuan : public TVinculoEsteira {
    Q_OBJECT
public:
    static constexpr int slotEscrita = TConexaoOPC::slotEscrita;
    static constexpr int slotIdentificador = TConexaoOPC::slotIdentificador;

    // The station's tags as the run read them at its start.
    struct Tags {
        QString TagServer, TagIdent, TagRead, TagWrite;
        // Why they could not be read; empty when they were.
        QString falha;
        // The lines the start's failures are logged on: the line selected on
        // the form (tags and library) and the run's line (the slots).
        int linhaSelecionada = 0;
        int linhaDaExecucao = 0;
    };

    TVinculoAsuan(TExecucaoVinculo &execucao, Tags tags);
    ~TVinculoAsuan() override;

    // A failure abandons the start (FalhaPartidaVinculo) with what failed
    // and the line its row goes on, where it asks for one; an unreachable
    // server is also for the operator to see.
    void Conectar() override;
    // One poll. A link outage (failed reads, refused handshake writes) is
    // reported once, with its first failure and its cause, and its end once
    // a poll goes through and the PLC holds "ready" again.
    TLeituraEsteira LerRetornoEsteira(const TTextosAnteriores &anteriores) override;
    // "0" on the write tag and the release of the link, as one step: no
    // write of the run reaches the PLC after it.
    void Desconectar() override;

    // EscreverItemOPC: a refused write is reported by the next poll; true
    // when the PLC took it.
    bool EscreverItemOPC(int slot, const QString &texto);
    // The station is ready for a box: "1" on the write tag.
    void Pronto() override;
    // The box was taken: "0" on the write tag, then on the identifier tag.
    void CaixaTomada() override;
    QString situacaoAguardando() const override;
    QString situacaoProcessando() const override;
    bool informaPecas() const override { return true; }

    TConexaoOPC &opc() const { return *m_opc; }

    int QtdeTagLeitura = 31;

private:
    [[noreturn]] void FalhaPartida(FalhaEsteira falha, const QString &causa, std::optional<int> linhaDoLog);
    TLeituraEsteira LerDaPlc(const TTextosAnteriores &anteriores);
    TLeituraEsteira FalhaDoVinculo(FalhaEsteira falha, const QString &causa);
    void EncerrarInterrupcao();
    void Pausa(int ms);

    Tags m_tags;
    std::unique_ptr<TConexaoOPC> m_opc;
    // The outage under way: its first failure (Nenhuma while the link
    // answers), when it began and how many failures it has seen.
    FalhaEsteira m_interrupcao = FalhaEsteira::Nenhuma;
    QDateTime m_inicioInterrupcao;
    int m_falhasNaInterrupcao = 0;
    // During an outage: the PLC took the station's writes again.
    bool m_escritaRetomada = false;
    // The outage that ended during the read under way, for the run to tell.
    std::optional<TLeituraEsteira::FimInterrupcao> m_fimInterrupcao;
    std::atomic<bool> m_falhaEscrita{false};
    // The identifier reset of the last box taken did not reach the PLC: the
    // same text raised again is that box, not a new one.
    bool m_identificadorPendente = false;
};
