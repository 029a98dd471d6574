@echo off
rem Plays dotwick.exe in a window as large as the desktop allows (--zoom auto),
rem started in this folder, where the maps are; the best scores are kept
rem in %APPDATA%\Dotwick (--keep-scores).
cd /d "%~dp0"
start "" dotwick.exe --zoom auto --keep-scores
