#pragma once

#include "station/links/conexao_opc.h"
#include "station/links/vinculo_esteira.h"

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

    explicit TVinculoAsuan(TExecucaoVinculo &execucao);
    ~TVinculoAsuan() override;

    // A failure is logged where its code asks for it and abandons the start
    // (AbortoSilencioso), with the form's thread-error flag set.
    void Conectar() override;
    QString LerRetornoEsteira() override;
    void Desconectar() override;

    // EscreverItemOPC: a refused write is reported by the next poll.
    void EscreverItemOPC(int slot, const QString &texto);
    // The station is ready for a box: "1" on the write tag.
    void Aguardando();
    // The box was taken: "0" on the write tag, then on the identifier tag.
    void Sincronizar();

    TConexaoOPC &opc() const { return *m_opc; }

    QString TagServer, TagIdent, TagRead, TagWrite;
    int QtdeTagLeitura = 31;

private:
    [[noreturn]] void FalhaPartida(const QString &codigo, const QString &causa, std::optional<int> linhaDoLog);
    QString FalhaLeitura(const QString &codigo, const QString &causa);
    void Pausa(int ms);

    std::unique_ptr<TConexaoOPC> m_opc;
    // The link failure last reported; cleared by a good poll.
    QString m_falhaOPC;
    std::atomic<bool> m_falhaEscrita{false};
};
