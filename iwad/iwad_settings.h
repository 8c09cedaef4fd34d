// The 32 IWAD slots and the settings file TARVOK.INI beside the program.
#pragma once

// iniPath from the program's own path; every slot gets its key and "(empty)".
void InitIwadSlots();

// Reads UseIWAD, the 32 slot paths and IWADIndex from the settings file.
void LoadIwadSettings();

// Writes UseIWAD, IWADIndex and the 32 slot paths, in that order.
void SaveIwadSettings();
