#version 330 core
// The brown tone of old photographs.
in vec2 v_texcoord0;

uniform sampler2D s_tex;

out vec4 o_color;

void main()
{
    vec3 c = texture(s_tex, v_texcoord0).rgb;
    vec3 sepia = vec3(dot(c, vec3(0.393, 0.769, 0.189)), dot(c, vec3(0.349, 0.686, 0.168)),
                      dot(c, vec3(0.272, 0.534, 0.131)));
    o_color = vec4(min(sepia, vec3(1.0)), 1.0);
}
