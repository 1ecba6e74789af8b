#version 330 core
// A mesh of the engine's vertices: positions relative to the mesh origin in
// stage units, y up; the camera and the mesh record come in as uniforms.
in vec2 a_position;
in vec2 a_texcoord0;
in vec4 a_color0;

uniform vec4 u_resolutionScale;  // camera size x, y; mesh scale x, y with the zoom
uniform vec4 u_originRotation;   // origin x, y with pan, zoom and offset applied; rotation in degrees
uniform vec4 u_tintColor;
uniform vec4 u_uvOffsetScale;    // offset u, v; scale u, v

out vec2 v_texcoord0;
out vec4 v_color0;

void main()
{
    vec2 scaled = a_position * u_resolutionScale.zw;
    float angle = radians(u_originRotation.z);
    float c = cos(angle);
    float s = sin(angle);
    // A positive rotation turns clockwise.
    vec2 turned = vec2(scaled.x * c + scaled.y * s, -scaled.x * s + scaled.y * c);
    vec2 stage = turned + u_originRotation.xy;
    gl_Position = vec4(stage / u_resolutionScale.xy * 2.0 - 1.0, 0.0, 1.0);
    v_texcoord0 = a_texcoord0 * u_uvOffsetScale.zw + u_uvOffsetScale.xy;
    v_color0 = a_color0 * u_tintColor;
}
