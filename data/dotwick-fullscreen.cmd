@echo off
rem Plays dotwick.exe over the whole desktop at its own resolution
rem (--fullscreen), started in this folder, where the maps are.
cd /d "%~dp0"
start "" dotwick.exe --fullscreen
