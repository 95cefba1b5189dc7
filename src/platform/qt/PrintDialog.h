#pragma once
// The print dialog of the graph and table printouts: the platform's dialog on the
// program's one printer object, offering the printers and printing to a PDF file, without
// a page range or a selection. It runs through RunModal (tests answer it). After OK the
// printer holds the choice: a printer or a PDF file.
class QPrinter;
class QWidget;

// TRUE when the user confirmed the dialog.
bool RunPrintDialog(QPrinter& printer, QWidget* parent);
