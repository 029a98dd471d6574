@echo off
rem Plays dotwick.exe over the whole desktop at its own resolution
rem (--fullscreen), started in this folder, where the maps are; the best
rem scores are kept in %APPDATA%\Dotwick (--keep-scores).
cd /d "%~dp0"
start "" dotwick.exe --fullscreen --keep-scores
