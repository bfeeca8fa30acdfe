// Names of the resources that SelkoDecryption.rc builds into the executable, for the Win32 code
// that loads them. The resources are named rather than numbered so that a resource editor shows
// them under these names; the names here must match the .rc file, and the checks of the built
// executable look them up by the same names.
#ifndef SELKO_RESOURCES_RESOURCEIDS_H_
#define SELKO_RESOURCES_RESOURCEIDS_H_

// The application icon: a golden padlock at 48, 32 and 16 pixels in 256 and in 32-bit colours.
#define IDI_MAIN L"MAINICON"

// The password dialog's picture: the padlock with a blue exclamation badge, 32 x 32 pixels in
// 256 colours.
#define IDI_DIALOG L"DIALOGICON"

// The RC6 key of stored passwords (RT_RCDATA, looked up through the ANSI resource calls): exactly
// IDR_PASSWORDKEY_DIGITS ASCII hexadecimal digits, upper case, with no terminating zero.
#define IDR_PASSWORDKEY "PASSWORDKEY"
#define IDR_PASSWORDKEY_DIGITS 32

#endif  // SELKO_RESOURCES_RESOURCEIDS_H_
