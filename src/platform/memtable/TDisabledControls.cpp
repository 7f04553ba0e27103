/*
 * Pairs DisableControls at construction with EnableControls at destruction on one table.
 */
#include "platform/memtable/TDisabledControls.h"

#include "platform/memtable/TMemTable.h"

TDisabledControls::TDisabledControls(TMemTable& table) : FTable(table) {
    FTable.DisableControls();
}

TDisabledControls::~TDisabledControls() {
    FTable.EnableControls();
}
