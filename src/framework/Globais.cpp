/*
 * Storage for the shared dialog pointers, each null until assigned.
 */
#include "framework/Globais.h"

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;
TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;
TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;
TF_Erro *F_Erro = nullptr;
