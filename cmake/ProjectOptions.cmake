# Warnings and sanitizers shared by every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic)
if(ZWIL_WERROR)
  add_compile_options(-Werror)
endif()

if(ZWIL_SANITIZE)
  add_compile_options(-fsanitize=${ZWIL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${ZWIL_SANITIZE})
endif()

# Every shared library hides its symbols unless it exports them on purpose.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
