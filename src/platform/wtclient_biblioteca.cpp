#include "platform/wtclient_biblioteca.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <atomic>
#include <dlfcn.h>
#include <map>
#include <stdexcept>

namespace platform {

namespace {

std::atomic<const WTClientFuncoes *> instalada{nullptr};

template<typename F>
void resolver(void *biblioteca, const char *nome, F &funcao)
{
    funcao = reinterpret_cast<F>(dlsym(biblioteca, nome));
    if (!funcao)
        throw std::runtime_error(std::string("libwtclient.so: a função ") + nome + " não existe");
}

} // namespace

const WTClientFuncoes &carregarWTClient(const QString &pasta)
{
    static std::mutex guarda;
    // Node-based, so the references handed out stay valid.
    static std::map<QString, WTClientFuncoes> carregadas;
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("libwtclient.so"));
    std::lock_guard lock(guarda);
    if (const auto it = carregadas.find(arquivo); it != carregadas.end())
        return it->second;
    void *biblioteca = dlopen(QFile::encodeName(arquivo).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca)
        throw std::runtime_error(std::string("libwtclient.so não pôde ser carregada: ") + dlerror());
    WTClientFuncoes f{};
    resolver(biblioteca, "ConnectOPC", f.ConnectOPC);
    resolver(biblioteca, "AddOPCGroup", f.AddOPCGroup);
    resolver(biblioteca, "NumberOfOPCItems", f.NumberOfOPCItems);
    resolver(biblioteca, "GetOPCItemName", f.GetOPCItemName);
    resolver(biblioteca, "AddOPCItem", f.AddOPCItem);
    resolver(biblioteca, "ReadOPCItem", f.ReadOPCItem);
    resolver(biblioteca, "ConvertFileTimeToVBDate", f.ConvertFileTimeToVBDate);
    resolver(biblioteca, "WriteOPCItem", f.WriteOPCItem);
    resolver(biblioteca, "RemoveOPCItem", f.RemoveOPCItem);
    resolver(biblioteca, "RemoveOPCGroup", f.RemoveOPCGroup);
    resolver(biblioteca, "DisconnectOPC", f.DisconnectOPC);
    return carregadas.emplace(arquivo, f).first->second;
}

const WTClientFuncoes &funcoesWTClient()
{
    if (const WTClientFuncoes *f = instalada.load())
        return *f;
    return carregarWTClient(QCoreApplication::applicationDirPath());
}

void usarWTClient(const WTClientFuncoes *funcoes)
{
    instalada = funcoes;
}

std::mutex &secaoOPC()
{
    static std::mutex secao;
    return secao;
}

} // namespace platform
