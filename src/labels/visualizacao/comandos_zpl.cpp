#include "labels/visualizacao/comandos_zpl.h"

namespace {

bool Prefixo(char c)
{
    return c == '^' || c == '~';
}

// Field data may hold tildes; only a caret ends it.
bool TextoLivre(const QByteArray &nome)
{
    return nome == "^FD" || nome == "^FV" || nome == "^FX";
}

} // namespace

QByteArray TComandoZPL::parametro(int indice) const
{
    const QList<QByteArray> partes = parametros.split(',');
    return indice < partes.size() ? partes[indice].trimmed() : QByteArray();
}

int TComandoZPL::inteiro(int indice, int padrao) const
{
    bool ok = false;
    const int valor = parametro(indice).toInt(&ok);
    return ok ? valor : padrao;
}

QList<TEtiquetaLida> LerEtiquetasZPL(const QByteArray &zpl)
{
    QByteArray texto = zpl;
    texto.replace('\r', QByteArray()).replace('\n', QByteArray());

    QList<TEtiquetaLida> etiquetas;
    TEtiquetaLida *aberta = nullptr;
    qsizetype i = 0;
    while (i < texto.size()) {
        if (!Prefixo(texto[i])) {
            ++i;
            continue;
        }
        const qsizetype tamanhoNome = (i + 1 < texto.size() && texto[i + 1] == 'A') ? 2 : 3;
        TComandoZPL comando;
        comando.nome = texto.mid(i, tamanhoNome).toUpper();
        qsizetype fim = i + tamanhoNome;
        while (fim < texto.size() && !(texto[fim] == '^' || (!TextoLivre(comando.nome) && texto[fim] == '~')))
            ++fim;
        comando.parametros = texto.mid(i + tamanhoNome, fim - i - tamanhoNome);
        i = fim;

        if (comando.nome == "^XA") {
            etiquetas.append(TEtiquetaLida());
            aberta = &etiquetas.last();
        } else if (comando.nome == "^XZ") {
            if (aberta)
                aberta->fechada = true;
            aberta = nullptr;
        } else if (aberta) {
            aberta->comandos.append(comando);
        }
    }
    return etiquetas;
}
