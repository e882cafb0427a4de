#pragma once

// The library's shared instances, created at load and freed by LibExit; null when not present.
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal;
class TF_Erro;

extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
extern TF_PesquisaGlobal *F_PesquisaGlobal;
extern TF_Erro *F_Erro;
