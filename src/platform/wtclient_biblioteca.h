#pragma once

#include <wtclient.h>

#include <QString>
#include <mutex>

namespace platform {

// The tag client's eleven calls, as the station resolves them at run time.
struct WTClientFuncoes {
    decltype(&::ConnectOPC) ConnectOPC;
    decltype(&::AddOPCGroup) AddOPCGroup;
    decltype(&::NumberOfOPCItems) NumberOfOPCItems;
    decltype(&::GetOPCItemName) GetOPCItemName;
    decltype(&::AddOPCItem) AddOPCItem;
    decltype(&::ReadOPCItem) ReadOPCItem;
    decltype(&::ConvertFileTimeToVBDate) ConvertFileTimeToVBDate;
    decltype(&::WriteOPCItem) WriteOPCItem;
    decltype(&::RemoveOPCItem) RemoveOPCItem;
    decltype(&::RemoveOPCGroup) RemoveOPCGroup;
    decltype(&::DisconnectOPC) DisconnectOPC;
};

// Loads libwtclient.so from the folder and resolves the eleven calls; the
// library stays loaded while the process runs. Throws std::runtime_error
// naming the file or the call that is missing.
const WTClientFuncoes &carregarWTClient(const QString &pasta);

// The calls the station makes: those installed with usarWTClient, else the
// library in the host executable's folder (loaded on first use).
const WTClientFuncoes &funcoesWTClient();

// Puts another implementation of the calls in the library's place (a test's
// recording stand-in, or the library from another folder); nullptr goes
// back to the host's folder.
void usarWTClient(const WTClientFuncoes *funcoes);

// The one lock around every call into the tag client, whichever thread makes
// it: a queued handshake write can coincide with a poll.
std::mutex &secaoOPC();

} // namespace platform
