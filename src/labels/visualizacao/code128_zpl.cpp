#include "labels/visualizacao/code128_zpl.h"

#include <optional>

namespace {

// Widths of bar, space, bar, space, bar, space for symbol values 0 to 105,
// then the stop's seven elements (the Code 128 standard's table).
const char *const Padroes[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};
constexpr int Parada = 106;

enum TSubconjunto { A, B, C };

constexpr int Shift = 98;
constexpr int CodigoC = 99;
constexpr int CodigoB = 100; // in subsets A and C
constexpr int CodigoA = 101; // in subsets B and C
constexpr int InicioA = 103;

std::optional<int> Valor(QChar c, TSubconjunto subconjunto)
{
    const char16_t u = c.unicode();
    if (subconjunto == A && u < 96)
        return u < 32 ? u + 64 : u - 32;
    if (subconjunto == B && u >= 32 && u < 128)
        return u - 32;
    return std::nullopt;
}

bool Digito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// One step of the field data: a character, or a symbol the data names by an
// invocation code.
struct TPasso {
    QChar caractere;
    int simbolo = -1;
};

class TCodificador {
public:
    explicit TCodificador(QString &erro) : m_erro(erro) {}

    void iniciar(TSubconjunto subconjunto)
    {
        m_subconjunto = subconjunto;
        m_simbolos = {InicioA + subconjunto};
    }

    TSubconjunto subconjunto() const { return m_subconjunto; }

    void trocar(TSubconjunto para)
    {
        m_simbolos.append(para == A ? CodigoA : para == B ? CodigoB : CodigoC);
        m_subconjunto = para;
    }

    // A symbol the data names: a code changes the subset as it does on a scanner.
    void nomeado(int valor)
    {
        m_simbolos.append(valor);
        if (valor == CodigoC && m_subconjunto != C)
            m_subconjunto = C;
        else if (valor == CodigoB && m_subconjunto != B)
            m_subconjunto = B;
        else if (valor == CodigoA && m_subconjunto != A)
            m_subconjunto = A;
        else if (valor == Shift && m_subconjunto != C)
            m_deslocado = true;
    }

    void par(QChar dezena, QChar unidade) { m_simbolos.append((dezena.digitValue() * 10) + unidade.digitValue()); }

    bool caractere(QChar c)
    {
        TSubconjunto subconjunto = m_subconjunto;
        if (m_deslocado)
            subconjunto = subconjunto == A ? B : A;
        m_deslocado = false;
        const std::optional<int> valor = Valor(c, subconjunto);
        if (!valor) {
            m_erro = QStringLiteral("\"%1\" não cabe no subconjunto %2 do Code 128")
                         .arg(c)
                         .arg(QLatin1Char(char('A' + subconjunto)));
            return false;
        }
        m_simbolos.append(*valor);
        return true;
    }

    QList<int> concluir() const
    {
        QList<int> simbolos = m_simbolos;
        int soma = simbolos.first();
        for (qsizetype i = 1; i < simbolos.size(); ++i)
            soma += int(i) * simbolos[i];
        simbolos.append(soma % 103);
        return simbolos;
    }

private:
    QString &m_erro;
    TSubconjunto m_subconjunto = B;
    bool m_deslocado = false;
    QList<int> m_simbolos;
};

// The data read for its invocation codes: the start subset it names and its steps.
TSubconjunto Passos(const QString &dados, QList<TPasso> &passos)
{
    TSubconjunto inicio = B;
    for (qsizetype i = 0; i < dados.size(); ++i) {
        const QChar c = dados[i];
        const QChar codigo = i + 1 < dados.size() ? dados[i + 1] : QChar();
        if (c != QLatin1Char('>')) {
            passos.append({c});
        } else if (i == 0 && codigo >= QLatin1Char('9') && codigo <= QLatin1Char(';')) {
            inicio = TSubconjunto(codigo.unicode() - '9');
            ++i;
        } else if (codigo >= QLatin1Char('1') && codigo <= QLatin1Char('8')) {
            passos.append({QChar(), 95 + codigo.unicode() - '1'});
            ++i;
        } else if (codigo == QLatin1Char('<') || codigo == QLatin1Char('=')) {
            passos.append({codigo == QLatin1Char('<') ? QLatin1Char('>') : QLatin1Char('~')});
            ++i;
        } else {
            passos.append({c});
        }
    }
    return inicio;
}

bool CodificarManual(const QString &dados, TCodificador &codificador, QString &texto)
{
    QList<TPasso> passos;
    codificador.iniciar(Passos(dados, passos));
    for (qsizetype i = 0; i < passos.size(); ++i) {
        const TPasso &passo = passos[i];
        if (passo.simbolo >= 0) {
            codificador.nomeado(passo.simbolo);
            continue;
        }
        texto += passo.caractere;
        if (codificador.subconjunto() == C) {
            if (i + 1 < passos.size() && Digito(passo.caractere) && Digito(passos[i + 1].caractere)) {
                codificador.par(passo.caractere, passos[i + 1].caractere);
                texto += passos[++i].caractere;
                continue;
            }
            codificador.trocar(B);
        }
        if (!codificador.caractere(passo.caractere))
            return false;
    }
    return true;
}

// The subset that holds the text from i on with the fewest changes: A when a
// control character comes before any lower-case letter.
TSubconjunto SubconjuntoDe(const QString &texto, qsizetype i)
{
    for (; i < texto.size(); ++i) {
        if (texto[i].unicode() < 32)
            return A;
        if (texto[i].unicode() >= 96)
            return B;
    }
    return B;
}

qsizetype Digitos(const QString &texto, qsizetype i)
{
    qsizetype n = 0;
    while (i + n < texto.size() && Digito(texto[i + n]))
        ++n;
    return n;
}

// The shortest encoding, by the standard's rules: subset C for four or more
// digits together (or data of just two), a shift for a lone character of the
// other of A and B.
bool CodificarAutomatico(const QString &texto, TCodificador &codificador)
{
    const qsizetype inicio = Digitos(texto, 0);
    codificador.iniciar(inicio >= 4 || (inicio == 2 && texto.size() == 2) ? C : SubconjuntoDe(texto, 0));
    for (qsizetype i = 0; i < texto.size();) {
        const qsizetype digitos = Digitos(texto, i);
        if (codificador.subconjunto() == C) {
            if (digitos >= 2) {
                codificador.par(texto[i], texto[i + 1]);
                i += 2;
                continue;
            }
            codificador.trocar(SubconjuntoDe(texto, i));
        }
        if (digitos >= 4) {
            if (digitos % 2 == 1 && !codificador.caractere(texto[i++]))
                return false;
            codificador.trocar(C);
            continue;
        }
        const TSubconjunto atual = codificador.subconjunto();
        const TSubconjunto outro = atual == A ? B : A;
        if (!Valor(texto[i], atual) && Valor(texto[i], outro)) {
            if (i + 1 < texto.size() && Valor(texto[i + 1], atual))
                codificador.nomeado(Shift);
            else
                codificador.trocar(outro);
        }
        if (!codificador.caractere(texto[i++]))
            return false;
    }
    return true;
}

} // namespace

TCode128 CodificarCode128(const QString &dados, char modo, QString &erro)
{
    TCodificador codificador(erro);
    TCode128 codigo;
    const bool codificado =
        modo == 'A' ? CodificarAutomatico(dados, codificador) : CodificarManual(dados, codificador, codigo.texto);
    if (!codificado)
        return {};
    if (modo == 'A')
        codigo.texto = dados;
    codigo.simbolos = codificador.concluir();
    return codigo;
}

QBitArray ModulosCode128(const QList<int> &simbolos)
{
    QList<int> todos = simbolos;
    todos.append(Parada);
    QBitArray modulos(int(11 * simbolos.size() + 13));
    int x = 0;
    for (const int valor : std::as_const(todos)) {
        bool escuro = true;
        for (const char *largura = Padroes[valor]; *largura; ++largura, escuro = !escuro) {
            for (int n = 0; n < *largura - '0'; ++n)
                modulos.setBit(x++, escuro);
        }
    }
    return modulos;
}
