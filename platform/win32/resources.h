// Resource ids shared by orvex.rc and the code that loads the resources.
#ifndef ORVEX_PLATFORM_WIN32_RESOURCES_H
#define ORVEX_PLATFORM_WIN32_RESOURCES_H

#define ORVEX_PROGRAM_ICON 1      /* the icon group: Explorer, Start menu, the window class */
#define ORVEX_ICON_IMAGE_FIRST 101  /* its images, one per size */

#ifndef RC_INVOKED
constexpr int kProgramIconResource = ORVEX_PROGRAM_ICON;
#endif

#endif
