#pragma once

#include "platform/wtclient_biblioteca.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>

// The Asuan line's link to the PLC's tags through the tag client: the
// connection, its group, the item handle of each slot (data tags 0-31, write
// tag 98, identifier tag 99) and the last value read of each. Used from the
// user-interface thread (start-up, handshake writes, stop) and the reading
// thread (polls); every call and every change of the handles happens under
// the process-wide OPC lock.
class TConexaoOPC {
public:
    static constexpr int slotEscrita = 98;
    static constexpr int slotIdentificador = 99;

    explicit TConexaoOPC(const platform::WTClientFuncoes &funcoes);
    ~TConexaoOPC();
    TConexaoOPC(const TConexaoOPC &) = delete;
    TConexaoOPC &operator=(const TConexaoOPC &) = delete;

    // Connects, creates the group and browses the item names; false when the
    // server is not reachable (connection handle -1).
    [[nodiscard]] bool ConectarServidorOPC(const QString &servidor);
    // Registers the item under the slot; returns the library's handle, -1
    // when the server has no such item.
    int AdicionarItemOPC(const QString &nome, int slot);
    // The slot's current value as text ("" when empty); throws
    // std::runtime_error when the item cannot be read.
    QString LerItemOPC(int slot);
    // Writes the text as a string value; false when the library refused it.
    [[nodiscard]] bool EscreverItemOPC(int slot, const QString &texto);
    // Removes every item, the group and the connection; nothing when never
    // connected.
    void Desconectar();
    // Writes the slot's last value and disconnects in one step, so no write
    // of another thread can land between the two: a stopped station's last
    // word to the PLC stays the one given here. False when it was not
    // connected (nothing written).
    bool DesconectarAposEscrever(int slot, const QString &texto);

    int conexao() const;
    int handleDoSlot(int slot) const;
    QStringList itens() const;
    qint16 itensRegistrados() const;
    QDateTime ultimoCarimbo() const;

private:
    // Both under the OPC lock already held by the caller.
    bool escrever(int slot, const QString &texto);
    void desconectar();

    const platform::WTClientFuncoes &f;
    int myconnectionhandle = -1;
    int mygrouphandle = -1;
    qint16 mynumselecteditems = 0;
    QMap<int, int> m_handles;
    std::array<WTVariant, 100> m_valores{};
    int myquality = 0;
    QDateTime mytimestamp;
    char mysvrname[101] = {};
    char mymachinename[101] = {};
    char mygroupname[101] = {};
    char myitemname[100] = {};
    QStringList myitemlist;
    bool myenablebuf = true;
    qint16 mybuffer = 100;
    int32_t myrate = 0;
    float mydeadband = 0.0f;
};
