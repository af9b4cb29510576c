#include "support/wtclient_gravador.h"

#include <cstring>

namespace {

constexpr int32_t conexao = 7;
constexpr int32_t grupo = 1;
constexpr int32_t primeiroItem = 100;

WTClientGravador *atual = nullptr;

QString texto(const WTVariant &v)
{
    switch (v.vt) {
    case WT_VT_I4:
        return QString::number(v.i4);
    case WT_VT_R8:
        return QString::number(v.r8);
    case WT_VT_BSTR:
        return QString::fromLatin1(v.bstr);
    default:
        return QString();
    }
}

} // namespace

// The eleven calls over the installed recorder; item handles are 100 plus
// the tag's place in the browse list.
struct WTClientGravadorChamadas {
    static WTClientGravador &g() { return *atual; }

    static QString tagDoItem(int32_t item)
    {
        const int i = item - primeiroItem;
        return i >= 0 && i < g().m_tags.size() ? g().m_tags[i] : QString();
    }

    static int32_t ConnectOPC(const char *maquina, const char *servidor, int32_t buffer)
    {
        std::lock_guard lock(g().m_mutex);
        g().m_chamadas << QStringLiteral("ConnectOPC(%1,%2,%3)").arg(QString::fromLatin1(maquina), QString::fromLatin1(servidor)).arg(buffer);
        g().m_conectado = !g().m_inacessivel;
        return g().m_conectado ? conexao : -1;
    }
    static int32_t AddOPCGroup(int32_t c, const char *nome, int32_t *taxa, float *banda)
    {
        std::lock_guard lock(g().m_mutex);
        g().m_chamadas << QStringLiteral("AddOPCGroup(%1,%2,%3,%4)").arg(c).arg(QString::fromLatin1(nome)).arg(*taxa).arg(*banda);
        return c == conexao ? grupo : -1;
    }
    static int32_t NumberOfOPCItems(int32_t c)
    {
        std::lock_guard lock(g().m_mutex);
        g().m_chamadas << QStringLiteral("NumberOfOPCItems(%1)").arg(c);
        return c == conexao ? int32_t(g().m_tags.size()) : -1;
    }
    static int32_t GetOPCItemName(int32_t c, int32_t indice, char *buffer, int32_t tamanho)
    {
        std::lock_guard lock(g().m_mutex);
        if (c != conexao || indice < 0 || indice >= g().m_tags.size())
            return -1;
        std::memset(buffer, 0, size_t(tamanho));
        std::strncpy(buffer, g().m_tags[indice].toLatin1().constData(), size_t(tamanho) - 1);
        return 0;
    }
    static int32_t AddOPCItem(int32_t c, int32_t gr, const char *nome)
    {
        std::lock_guard lock(g().m_mutex);
        const QString tag = QString::fromLatin1(nome);
        const int i = g().m_tags.indexOf(tag);
        const int32_t item = c == conexao && gr == grupo && i >= 0 ? primeiroItem + i : -1;
        g().m_chamadas << QStringLiteral("AddOPCItem(%1)=%2").arg(tag).arg(item);
        return item;
    }
    static int32_t ReadOPCItem(int32_t c, int32_t gr, int32_t item, WTVariant *valor, WTFileTime *carimbo, int32_t *qualidade)
    {
        std::lock_guard lock(g().m_mutex);
        const QString tag = tagDoItem(item);
        g().m_leituras[tag]++;
        *valor = WTVariant{};
        *carimbo = WTFileTime{0x5CA5A000u, 0x01BF53EBu};
        if (!g().m_conectado || c != conexao || gr != grupo || tag.isEmpty() || g().m_falhaLeitura.contains(tag)) {
            *qualidade = WT_QUALITY_COMM_FAILURE;
            return -1;
        }
        *valor = g().m_valores.value(tag);
        *qualidade = WT_QUALITY_GOOD;
        return 0;
    }
    static int32_t ConvertFileTimeToVBDate(const WTFileTime *, double *data)
    {
        // 2000-01-01, whatever the stamp.
        *data = 36526.0;
        return 0;
    }
    static int32_t WriteOPCItem(int32_t c, int32_t gr, int32_t item, const WTVariant *valor, int32_t)
    {
        std::lock_guard lock(g().m_mutex);
        const QString tag = tagDoItem(item);
        g().m_chamadas << QStringLiteral("WriteOPCItem(%1,%2)").arg(tag, texto(*valor));
        if (!g().m_conectado || c != conexao || gr != grupo || tag.isEmpty() || g().m_falhaEscrita.contains(tag))
            return -1;
        g().m_valores[tag] = *valor;
        return 0;
    }
    static int32_t RemoveOPCItem(int32_t c, int32_t, int32_t item)
    {
        std::lock_guard lock(g().m_mutex);
        g().m_chamadas << QStringLiteral("RemoveOPCItem(%1,%2)").arg(c).arg(tagDoItem(item));
        return 0;
    }
    static int32_t RemoveOPCGroup(int32_t c, int32_t gr)
    {
        std::lock_guard lock(g().m_mutex);
        g().m_chamadas << QStringLiteral("RemoveOPCGroup(%1,%2)").arg(c).arg(gr);
        return 0;
    }
    static int32_t DisconnectOPC(int32_t c)
    {
        std::lock_guard lock(g().m_mutex);
        g().m_chamadas << QStringLiteral("DisconnectOPC(%1)").arg(c);
        g().m_conectado = false;
        return 0;
    }
};

namespace {

const platform::WTClientFuncoes funcoesGravador = {
    &WTClientGravadorChamadas::ConnectOPC,     &WTClientGravadorChamadas::AddOPCGroup,
    &WTClientGravadorChamadas::NumberOfOPCItems, &WTClientGravadorChamadas::GetOPCItemName,
    &WTClientGravadorChamadas::AddOPCItem,     &WTClientGravadorChamadas::ReadOPCItem,
    &WTClientGravadorChamadas::ConvertFileTimeToVBDate, &WTClientGravadorChamadas::WriteOPCItem,
    &WTClientGravadorChamadas::RemoveOPCItem,  &WTClientGravadorChamadas::RemoveOPCGroup,
    &WTClientGravadorChamadas::DisconnectOPC,
};

} // namespace

const QString WTClientGravador::pronto = QStringLiteral("ESTEIRA.PRONTO");
const QString WTClientGravador::identificador = QStringLiteral("ESTEIRA.IDENTIFICADOR");

QString WTClientGravador::dado(int i)
{
    return QStringLiteral("ESTEIRA.DADOS[%1]").arg(i);
}

WTClientGravador::WTClientGravador()
{
    m_tags << pronto << identificador;
    for (int i = 0; i < 32; ++i)
        m_tags << dado(i);
    m_anterior = atual;
    atual = this;
    platform::usarWTClient(&funcoesGravador);
}

WTClientGravador::~WTClientGravador()
{
    // Recorders nest: the enclosing one takes over again.
    atual = m_anterior;
    platform::usarWTClient(atual ? &funcoesGravador : nullptr);
}

QStringList WTClientGravador::chamadas() const
{
    std::lock_guard lock(m_mutex);
    return m_chamadas;
}

QStringList WTClientGravador::escritas() const
{
    std::lock_guard lock(m_mutex);
    QStringList escritas;
    for (const QString &c : m_chamadas) {
        if (c.startsWith(QLatin1String("WriteOPCItem(")))
            escritas << c.mid(13).chopped(1).replace(QLatin1Char(','), QLatin1Char('='));
    }
    return escritas;
}

int WTClientGravador::leituras(const QString &tag) const
{
    std::lock_guard lock(m_mutex);
    return m_leituras.value(tag);
}

QString WTClientGravador::valor(const QString &tag) const
{
    std::lock_guard lock(m_mutex);
    return texto(m_valores.value(tag));
}

void WTClientGravador::oferecerCaixa(const QByteArray &caixa)
{
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < 32; ++i) {
        WTVariant v{};
        if (i < caixa.size()) {
            v.vt = WT_VT_I4;
            v.i4 = uchar(caixa[i]);
        }
        m_valores[dado(i)] = v;
    }
    WTVariant um{};
    um.vt = WT_VT_I4;
    um.i4 = 1;
    m_valores[identificador] = um;
}

void WTClientGravador::definirNumero(const QString &tag, int valor)
{
    std::lock_guard lock(m_mutex);
    WTVariant v{};
    v.vt = WT_VT_I4;
    v.i4 = valor;
    m_valores[tag] = v;
}

void WTClientGravador::definirTexto(const QString &tag, const QString &valor)
{
    std::lock_guard lock(m_mutex);
    WTVariant v{};
    v.vt = WT_VT_BSTR;
    std::strncpy(v.bstr, valor.toLatin1().constData(), WT_TEXT_MAX);
    m_valores[tag] = v;
}

void WTClientGravador::definirServidorInacessivel(bool inacessivel)
{
    std::lock_guard lock(m_mutex);
    m_inacessivel = inacessivel;
}

void WTClientGravador::removerTag(const QString &tag)
{
    std::lock_guard lock(m_mutex);
    // Keeps the other tags' handles: the place stays, under no name.
    const int i = m_tags.indexOf(tag);
    if (i >= 0)
        m_tags[i] = QStringLiteral("<removida %1>").arg(i);
}

void WTClientGravador::definirFalhaLeitura(const QString &tag, bool falha)
{
    std::lock_guard lock(m_mutex);
    if (falha)
        m_falhaLeitura.insert(tag);
    else
        m_falhaLeitura.remove(tag);
}

void WTClientGravador::definirFalhaEscrita(const QString &tag, bool falha)
{
    std::lock_guard lock(m_mutex);
    if (falha)
        m_falhaEscrita.insert(tag);
    else
        m_falhaEscrita.remove(tag);
}
