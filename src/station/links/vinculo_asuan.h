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

    explicit TVinculoAsuan(TExecucaoVinculo &execucao);
    ~TVinculoAsuan() override;

    // A failure is logged where its code asks for it and abandons the start
    // (AbortoSilencioso), with the form's thread-error flag set.
    void Conectar() override;
    // One poll. A link outage (failed reads, refused handshake writes) is
    // reported once, with its first failure's code, and ends with a monitor
    // line once a poll goes through and the PLC holds "ready" again.
    QString LerRetornoEsteira() override;
    // "0" on the write tag and the release of the link, as one step: no
    // write of the run reaches the PLC after it.
    void Desconectar() override;

    // EscreverItemOPC: a refused write is reported by the next poll; true
    // when the PLC took it.
    bool EscreverItemOPC(int slot, const QString &texto);
    // The station is ready for a box: "1" on the write tag.
    void Aguardando();
    // The box was taken: "0" on the write tag, then on the identifier tag.
    void Sincronizar();

    TConexaoOPC &opc() const { return *m_opc; }

    QString TagServer, TagIdent, TagRead, TagWrite;
    int QtdeTagLeitura = 31;

private:
    [[noreturn]] void FalhaPartida(const QString &codigo, const QString &causa, std::optional<int> linhaDoLog);
    QString FalhaDoVinculo(const QString &codigo, const QString &causa);
    void EncerrarInterrupcao();
    void Pausa(int ms);

    std::unique_ptr<TConexaoOPC> m_opc;
    // The outage under way: the code of its first failure (empty while the
    // link answers), when it began and how many failures it has seen.
    QString m_interrupcao;
    QDateTime m_inicioInterrupcao;
    int m_falhasNaInterrupcao = 0;
    // During an outage: the PLC took the station's writes again.
    bool m_escritaRetomada = false;
    std::atomic<bool> m_falhaEscrita{false};
    // The identifier reset of the last box taken did not reach the PLC: the
    // same text raised again is that box, not a new one.
    bool m_identificadorPendente = false;
};
