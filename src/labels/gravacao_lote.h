#pragma once

#include <QString>

struct TEtiqueta;

// The generator's database writes around one label: box number, lot entry
// and its companions, slaughter lots, shelf, slaughter
// records and the undoing of a lot entry. Each works on the generator's copy
// of the request and on its database alias. Failures throw (database errors
// unchanged); the generator decides what follows.
class TGravacaoLote {
public:
    TGravacaoLote(TEtiqueta &etiqueta, QString dataBaseName)
        : etiqueta(etiqueta), m_dataBaseName(std::move(dataBaseName))
    {
    }

    // A new box number; empty when it cannot be made. Reloads the line's
    // plant code into the request first.
    QString GerarNumeroCaixa();
    // Inserts the lot entry (its id goes to idLoteEntradaGerado), reprocesses
    // the earlier lot, links internal labels and logs the automated
    // production.
    void GerarLoteEntrada();
    // Adds the box's pieces to its slaughter lots. The list is consumed, also
    // when a statement fails.
    void AtualizarLoteAbate();
    // Stores the box's lot in the next shelf position of its kind.
    void AtualizarPrateleira();
    // Marks the animal's slaughter records as printed.
    void AtualizarRegistroAbate();
    // Undoes the label's records, in order: shelf, lot entry, earlier lot;
    // commits when any part ran.
    void CancelarLoteEntrada(const QString &motivo);

private:
    void ReprocessarLoteAnterior();
    void VincularEtiquetasInternas();
    void RegistrarProducaoAutomatica();

    TEtiqueta &etiqueta;
    QString m_dataBaseName;
};
