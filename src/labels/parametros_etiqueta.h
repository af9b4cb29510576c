#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

// Data type given to a bound layout parameter (the numbers are part of the
// operator's failure message).
enum TFieldType { ftString = 1, ftInteger = 3, ftFloat = 6, ftDateTime = 11 };

// One parameter a label layout's statement may use.
struct TParametrosEtiqueta {
    QString nome;
    QVariant valor;
    TFieldType tipoDados = ftString;
};

namespace db {
class Param;
}

// Gives a statement parameter the entry's type and value; false when the
// value does not fit the type.
bool VincularParametro(db::Param &param, const TParametrosEtiqueta &entrada);

// The named, typed parameters handed from the label generator to the layout
// renderer. The list owns its records.
class TParametrosEtiquetaList {
public:
    int Add(TParametrosEtiqueta parametro);
    const TParametrosEtiqueta &Get(int indice) const;
    int Count() const { return int(m_itens.size()); }
    // The first record with that name, letter case ignored; null when none.
    const TParametrosEtiqueta *GetParam(const QString &nome) const;

private:
    std::vector<std::unique_ptr<TParametrosEtiqueta>> m_itens;
};
