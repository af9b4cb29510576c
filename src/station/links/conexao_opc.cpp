#include "station/links/conexao_opc.h"

#include <cstring>
#include <stdexcept>

namespace {

// Names go to the library as 8-bit text: the low byte of each character, at
// most 100 characters, zero-filled.
void copiarNome(char *destino, size_t tamanho, const QString &nome)
{
    std::memset(destino, 0, tamanho);
    const int n = std::min<int>(nome.size(), 100);
    for (int i = 0; i < n && size_t(i) < tamanho - 1; ++i)
        destino[i] = char(nome[i].unicode() & 0xFF);
}

QString textoDoValor(const WTVariant &v)
{
    switch (v.vt) {
    case WT_VT_EMPTY:
        return QString();
    case WT_VT_I4:
        return QString::number(v.i4);
    case WT_VT_R8:
        return QString::number(v.r8, 'g', 15);
    case WT_VT_BSTR:
        return QString::fromLatin1(v.bstr, int(strnlen(v.bstr, sizeof v.bstr)));
    default:
        throw std::runtime_error("valor de tipo " + std::to_string(v.vt) + " não conversível em texto");
    }
}

// OLE date (days since 1899-12-30) to local date and time.
QDateTime dataOle(double dias)
{
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return base.addMSecs(qint64(dias * 86400000.0)).toLocalTime();
}

} // namespace

TConexaoOPC::TConexaoOPC(const platform::WTClientFuncoes &funcoes) : f(funcoes) {}

TConexaoOPC::~TConexaoOPC()
{
    Desconectar();
}

bool TConexaoOPC::ConectarServidorOPC(const QString &servidor)
{
    std::lock_guard lock(platform::secaoOPC());
    copiarNome(mysvrname, sizeof mysvrname, servidor);
    myenablebuf = true;
    mybuffer = 100;
    myrate = 0;
    mydeadband = 0.0f;
    std::memset(mygroupname, 0, sizeof mygroupname);
    myconnectionhandle = f.ConnectOPC(mymachinename, mysvrname, myenablebuf ? -1 : 0);
    if (myconnectionhandle == -1)
        return false;
    mygrouphandle = f.AddOPCGroup(myconnectionhandle, mygroupname, &myrate, &mydeadband);
    if (mygrouphandle == -1)
        throw std::runtime_error("AddOPCGroup: o servidor recusou o grupo");
    const int n = std::min(f.NumberOfOPCItems(myconnectionhandle), 100);
    myitemlist.clear();
    for (int k = 1; k <= n; ++k) {
        std::memset(myitemname, 0, sizeof myitemname);
        f.GetOPCItemName(myconnectionhandle, k - 1, myitemname, mybuffer);
        myitemlist << QString::fromLatin1(myitemname, int(strnlen(myitemname, sizeof myitemname)));
    }
    return true;
}

int TConexaoOPC::AdicionarItemOPC(const QString &nome, int slot)
{
    if ((slot < 0 || slot > 31) && slot != slotEscrita && slot != slotIdentificador)
        throw std::invalid_argument("slot OPC inexistente: " + std::to_string(slot));
    std::lock_guard lock(platform::secaoOPC());
    ++mynumselecteditems;
    copiarNome(myitemname, sizeof myitemname, nome);
    const int handle = f.AddOPCItem(myconnectionhandle, mygrouphandle, myitemname);
    m_handles[slot] = handle;
    return handle;
}

QString TConexaoOPC::LerItemOPC(int slot)
{
    std::lock_guard lock(platform::secaoOPC());
    if (myconnectionhandle == -1)
        throw std::runtime_error("ReadOPCItem: sem conexão com o servidor de tags");
    WTVariant &valor = m_valores[size_t(slot)];
    WTFileTime carimbo{};
    int32_t qualidade = WT_QUALITY_BAD;
    const int resultado =
        f.ReadOPCItem(myconnectionhandle, mygrouphandle, m_handles.value(slot, -1), &valor, &carimbo, &qualidade);
    myquality = qualidade;
    double data = 0;
    if (f.ConvertFileTimeToVBDate(&carimbo, &data) == 0)
        mytimestamp = dataOle(data);
    if (resultado != 0 || (qualidade & WT_QUALITY_GOOD) != WT_QUALITY_GOOD)
        throw std::runtime_error(QStringLiteral("ReadOPCItem do slot %1 falhou (qualidade 0x%2)")
                                     .arg(slot)
                                     .arg(qualidade, 2, 16, QLatin1Char('0'))
                                     .toStdString());
    return textoDoValor(valor);
}

bool TConexaoOPC::EscreverItemOPC(int slot, const QString &texto)
{
    std::lock_guard lock(platform::secaoOPC());
    return escrever(slot, texto);
}

bool TConexaoOPC::escrever(int slot, const QString &texto)
{
    if (myconnectionhandle == -1)
        return false;
    WTVariant valor{};
    valor.vt = WT_VT_BSTR;
    copiarNome(valor.bstr, sizeof valor.bstr, texto);
    return f.WriteOPCItem(myconnectionhandle, mygrouphandle, m_handles.value(slot, -1), &valor, 0) == 0;
}

void TConexaoOPC::Desconectar()
{
    std::lock_guard lock(platform::secaoOPC());
    desconectar();
}

bool TConexaoOPC::DesconectarAposEscrever(int slot, const QString &texto)
{
    std::lock_guard lock(platform::secaoOPC());
    if (myconnectionhandle == -1)
        return false;
    // A refused write changes nothing: the connection goes all the same.
    escrever(slot, texto);
    desconectar();
    return true;
}

void TConexaoOPC::desconectar()
{
    if (myconnectionhandle == -1)
        return;
    for (const int handle : std::as_const(m_handles)) {
        if (handle != -1)
            f.RemoveOPCItem(myconnectionhandle, mygrouphandle, handle);
    }
    if (mygrouphandle != -1)
        f.RemoveOPCGroup(myconnectionhandle, mygrouphandle);
    f.DisconnectOPC(myconnectionhandle);
    m_handles.clear();
    mynumselecteditems = 0;
    mygrouphandle = -1;
    myconnectionhandle = -1;
}

int TConexaoOPC::conexao() const
{
    std::lock_guard lock(platform::secaoOPC());
    return myconnectionhandle;
}

int TConexaoOPC::handleDoSlot(int slot) const
{
    std::lock_guard lock(platform::secaoOPC());
    return m_handles.value(slot, -1);
}

QStringList TConexaoOPC::itens() const
{
    std::lock_guard lock(platform::secaoOPC());
    return myitemlist;
}

qint16 TConexaoOPC::itensRegistrados() const
{
    std::lock_guard lock(platform::secaoOPC());
    return mynumselecteditems;
}

QDateTime TConexaoOPC::ultimoCarimbo() const
{
    std::lock_guard lock(platform::secaoOPC());
    return mytimestamp;
}
