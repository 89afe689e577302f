/* stb_image and stb_image_write compiled in: Debian ships their code as a Linux archive only. */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
