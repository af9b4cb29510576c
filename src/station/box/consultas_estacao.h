#pragma once

class TThreadLeitura;

// Statement texts of the thread's query copies, set once by CriaQuerys.
// The cycle's own queries (lines, pre-labels, log and lot-entry inserts).
void prepararConsultasLeitura(TThreadLeitura &thread);
// Order resolution, box assembly and lot separation.
void prepararConsultasCaixa(TThreadLeitura &thread);
