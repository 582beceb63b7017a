#pragma once
// Choice texts of the fuse pages: boot sizes (B), clock sources (C) and brown-out levels (D).
// Each text is its entries joined by CR LF; an entry is the selecting bit pattern, " : " and the meaning.

extern const char* const B1;
extern const char* const B2;
extern const char* const B3;
extern const char* const B4;
extern const char* const B5;
extern const char* const B6;
extern const char* const C1;
extern const char* const C2;
extern const char* const C3;
extern const char* const C4;
extern const char* const C5;
extern const char* const C6;
extern const char* const C7;
extern const char* const C8;
extern const char* const C9;
extern const char* const C10;
extern const char* const C11;
extern const char* const C12;
extern const char* const C13;
extern const char* const C14;
extern const char* const C15;
extern const char* const C16;
extern const char* const C17;
extern const char* const C18;
extern const char* const C19;
extern const char* const C20;
extern const char* const C21;
extern const char* const C22;
extern const char* const C23;
extern const char* const C24;
extern const char* const C25;
extern const char* const C26;
extern const char* const C27;
extern const char* const C28;
extern const char* const D1;
extern const char* const D2;
extern const char* const D3;
extern const char* const D4;
extern const char* const D5;
extern const char* const D6;
extern const char* const D7;
extern const char* const D8;
