#version 330 core
// Outline spread, along columns, reaching 128 pixels: the distance to the
// nearest covered pixel, whole pixels in r (over 255) and the fraction in g;
// b = the pixel's own coverage.
in vec2 v_texcoord0;

uniform sampler2D s_tex;     // the row spread, point sampled
uniform vec4 u_outlineParams; // y, z: 1 / capture size

out vec4 o_color;

const int kReach = 128;

void main()
{
    float nearest = 255.0;
    for (int dy = -kReach; dy <= kReach; ++dy) {
        float across = texture(s_tex, v_texcoord0 + vec2(0.0, float(dy) * u_outlineParams.z)).r * 255.0;
        if (across < 254.5) {
            nearest = min(nearest, length(vec2(across, float(dy))));
        }
    }
    nearest = min(nearest, 255.0);
    float whole = min(floor(nearest), 255.0);
    o_color = vec4(whole / 255.0, nearest - whole, texture(s_tex, v_texcoord0).g, 1.0);
}
