#version 330 core
// Outline spread, along rows, reaching 16 pixels: r = distance to the nearest
// covered pixel of the row over 255 (1 for none), g = the pixel's own coverage.
in vec2 v_texcoord0;

uniform sampler2D s_tex;     // the capture, point sampled
uniform vec4 u_outlineParams; // y, z: 1 / capture size

out vec4 o_color;

const int kReach = 16;

void main()
{
    float nearest = 255.0;
    for (int dx = -kReach; dx <= kReach; ++dx) {
        float covered = texture(s_tex, v_texcoord0 + vec2(float(dx) * u_outlineParams.y, 0.0)).a;
        if (covered >= 0.5) {
            nearest = min(nearest, abs(float(dx)));
        }
    }
    o_color = vec4(nearest / 255.0, texture(s_tex, v_texcoord0).a, 0.0, 1.0);
}
