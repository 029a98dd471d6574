// The entry marker of main.cpp, for a program without the library.
#pragma once
#define END_OF_MAIN()
